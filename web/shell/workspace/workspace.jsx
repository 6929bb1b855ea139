// What every workspace screen reads: the four stored records, the active case,
// the selected registry subject, the current section and navigate. A shell
// makes the value with useWorkspaceState and puts it around its screens with
// WorkspaceProvider; a screen reads it with useWorkspace.
import React, { createContext, useContext, useMemo, useState } from 'react';
import { invalidate } from '../../common/useCommand.jsx';
import { terminalConfigKey } from '../../common/api.js';

const WorkspaceContext = createContext(null);

export function WorkspaceProvider({ value, children }) {
  return <WorkspaceContext.Provider value={value}>{children}</WorkspaceContext.Provider>;
}

// The workspace of the screen; throws outside a workspace shell, where no
// screen of it belongs.
export function useWorkspace() {
  const value = useContext(WorkspaceContext);
  if (value === null) throw new Error('useWorkspace outside a workspace shell');
  return value;
}

// The shell's state and the value its screens see. data is the WorkspaceData
// record ({meta, orgProfile, specialistProfile, terminalConfig}); onDataSaved
// hands a new one to the application root; extras are further values of the
// shell that screens read (such as the root's hand-off message).
export function useWorkspaceState(data, onDataSaved, extras) {
  const [section, navigate] = useState('dashboard');
  const [activeCaseId, selectCase] = useState(null);
  const [selectedSubjectId, selectSubject] = useState(null);
  const [requestedSettingsSection, requestSettingsSection] = useState(null);
  const { meta, orgProfile, specialistProfile, terminalConfig } = data;

  return useMemo(
    () => ({
      ...extras,
      data,
      meta,
      orgProfile,
      specialistProfile,
      terminalConfig,
      cfg: terminalConfig,
      terminalUserId: terminalConfig?.terminal_user_id,
      section,
      navigate,
      activeCaseId,
      selectCase,
      selectedSubjectId,
      selectSubject,
      requestedSettingsSection,
      requestSettingsSection,
      // Stored records changed: the whole new record, or only a new configuration.
      // Screens that read the configuration themselves read it again.
      saveData: (next) => {
        onDataSaved(next);
        invalidate(terminalConfigKey());
      },
      saveConfig: (config) => {
        onDataSaved({ meta, orgProfile, specialistProfile, terminalConfig: config });
        invalidate(terminalConfigKey());
      },
    }),
    [data, meta, orgProfile, specialistProfile, terminalConfig, section, activeCaseId, selectedSubjectId, requestedSettingsSection, onDataSaved, extras],
  );
}
