// The journal of group-session plans and the editor of one plan: passport,
// plan rows, report, and the AI panel on each tab. Its state and steps are in
// groupWorkModel.js; the list is a command read.
import React, { useEffect, useId, useMemo, useReducer, useRef } from 'react';
import { uiText } from '../../common/edition.js';
import { ErrorLine } from '../../common/fields.jsx';
import { errorText } from '../../common/invoke.js';
import { TabPanel, Tabs } from '../../common/Tabs.jsx';
import { useCommandList } from '../../common/useCommand.jsx';
import { RecordGate } from '../../common/useStoredRecord.jsx';
import AiSectionPanel from '../../common/cases/aipanel/AiSectionPanel.jsx';
import { isCommercial } from '../../common/cases/model/roles.js';
import PlanRowsEditor from '../planrows/PlanRowsEditor.jsx';
import { groupPlanHeaders } from '../planrows/planTable.js';
import { addGroupSession, groupSessionsKey, listGroupSessions, newGroupSessionId, updateGroupSession } from './api.js';
import GroupPassport from './GroupPassport.jsx';
import GroupReport from './GroupReport.jsx';
import GroupSessionList from './GroupSessionList.jsx';
import { appliedMessage, formContext, saveProblem, sessionValues } from './groupSession.js';
import { groupWorkReducer, initialGroupWorkState, isCardSaved } from './groupWorkModel.js';
import '../planning.css';

// The AI panel's buttons on the plan tab and on the report tab.
function panelOptions(stage) {
  if (stage !== 'plan') return { showPlanButton: false, reportButtonLabel: uiText('Сгенерировать отчёт', 'Generate report') };
  return {
    showReportButton: false,
    planButtonLabel: uiText('Сгенерировать план занятия', 'Generate session plan'),
    showExpertiseButton: true,
    expertiseButtonLabel: uiText('Экспертиза плана занятия', 'Session plan assessment'),
    expertProtocolId: 'audit',
    customExpertisePrompt: uiText(
      'Проведи методический аудит плана группового занятия: цели, соответствие целевой аудитории, используемые техники, риски и рекомендации по улучшению.',
      'Conduct a methodological audit of the group session plan: goals, alignment with target audience, techniques used, risks, and recommendations for improvement.',
    ),
  };
}

export default function GroupWorkScreen({ terminalUserId, cfg }) {
  const commercial = isCommercial(cfg);
  const headers = useMemo(() => groupPlanHeaders(), []);
  const tabsId = useId();
  const [state, dispatch] = useReducer(groupWorkReducer, headers, initialGroupWorkState);
  const { order, editorOpen, tab, form, artifacts, table, savedId, info, error } = state;
  const list = useCommandList(groupSessionsKey(), () => listGroupSessions(), { idOf: (s) => s.session_id });
  const sessions = list.items;
  const busy = state.saving || list.isLoading;
  const running = useRef(false);
  const cardSaved = isCardSaved(state);

  // A read of the list clears the error line; a failed one shows its text there.
  useEffect(() => {
    if (list.isLoading) dispatch({ type: 'listRead' });
  }, [list.isLoading]);
  useEffect(() => {
    if (list.error) dispatch({ type: 'listFailed', error: list.error });
  }, [list.error]);

  const openNew = () => dispatch({ type: 'openNew', sessionId: newGroupSessionId(), headers });
  const change = (patch) => dispatch({ type: 'change', patch });

  const save = async () => {
    if (running.current) return;
    const problem = saveProblem(form);
    if (problem) {
      dispatch({ type: 'problem', error: problem });
      return;
    }
    running.current = true;
    dispatch({ type: 'saveStart' });
    const values = sessionValues(form, artifacts, table, newGroupSessionId);
    try {
      if (cardSaved) {
        const { session_id: id, artifacts: a, ...rest } = values;
        await updateGroupSession(id, { ...rest, artifacts: a });
      } else {
        await addGroupSession(values);
      }
      // The list holds the stored plan before the screen says so: a plan
      // reopened from it at once is never the version before this save.
      await list.reload();
      dispatch({ type: 'saved', values, info: uiText('План сохранён.', 'Plan saved.') });
    } catch (err) {
      dispatch({ type: 'saveFailed', formId: form.session_id, stored: Boolean(err?.stored), sessionId: values.session_id, error: errorText(err) });
    } finally {
      running.current = false;
      dispatch({ type: 'saveEnd' });
    }
  };

  const applyResult = async (stage, text, segments) => {
    if (!cardSaved) throw new Error(uiText('Сначала сохраните план.', 'Save the plan first.'));
    dispatch({ type: 'applyAnswer', stage, text, segments, headers });
    await updateGroupSession(savedId, stage === 'plan' ? { plan_text: text } : { report_text: text });
    dispatch({ type: 'info', sessionId: savedId, info: appliedMessage(stage) });
    await list.reload();
  };

  const onEnter = (e) => {
    if (e.key === 'Enter' && e.target.tagName === 'INPUT' && e.target.closest('.gw-passport')) {
      e.preventDefault();
      save();
    }
  };

  const context = formContext(form);
  const panel = (stage) => (
    <AiSectionPanel
      key={stage}
      headingLevel={3}
      terminalUserId={terminalUserId}
      category="group"
      documentContext={context}
      cardSaved={cardSaved}
      onApplyResult={applyResult}
      {...panelOptions(stage)}
    />
  );

  // Nothing is opened or created before the plans have answered.
  if (!editorOpen) {
    return (
      <RecordGate of={list} loadingText={uiText('Загрузка планов…', 'Loading plans...')}>
        <GroupSessionList
          sessions={sessions}
          busy={busy}
          error={error}
          order={order}
          onOrder={(next) => dispatch({ type: 'order', order: next })}
          onNew={openNew}
          onOpen={(record) => dispatch({ type: 'openRecord', record, headers })}
        />
      </RecordGate>
    );
  }

  return (
    <section className="card workspace-panel group-work" onKeyDown={onEnter}>
      <div className="planning-editor-head">
        <h2>{cardSaved ? uiText('План групповой работы', 'Group Work Plan') : uiText('Новый план', 'New Plan')}</h2>
        <div className="planning-editor-actions">
          <button type="button" className="secondary" onClick={() => dispatch({ type: 'back' })}>
            {uiText('← К списку', '← Back to list')}
          </button>
          <button type="button" className="primary" disabled={busy} onClick={save}>
            {busy ? '…' : cardSaved ? uiText('Сохранить изменения', 'Save changes') : uiText('Сохранить', 'Save')}
          </button>
        </div>
      </div>
      <ErrorLine message={info} className="ok" />
      <Tabs
        id={tabsId}
        className="planning-tabs"
        label={uiText('Вкладки плана', 'Plan tabs')}
        items={[
          { id: 'plan', label: uiText('Вкладка 1: План занятия', 'Tab 1: Session Plan') },
          { id: 'report', label: uiText('Вкладка 2: Отчёт по занятию', 'Tab 2: Session Report'), disabled: !cardSaved },
        ]}
        selected={tab}
        onSelect={(next) => dispatch({ type: 'tab', tab: next })}
        tabClassName={(_, active) => (active ? 'primary' : 'secondary')}
      />
      <TabPanel tabsId={tabsId} selected={tab}>
        {tab === 'plan' ? (
          <>
            {panel('plan')}
            <GroupPassport form={form} commercial={commercial} busy={busy} onChange={change} />
            <div className="planning-block">
              <h3>{uiText('План', 'Plan')}</h3>
              <PlanRowsEditor table={table} onChange={(next) => dispatch({ type: 'changeTable', table: next })} disabled={busy} />
            </div>
          </>
        ) : (
          <>
            {panel('report')}
            <GroupReport form={form} onChange={change} />
          </>
        )}
      </TabPanel>
      <ErrorLine message={error} className="ai-error" />
    </section>
  );
}
