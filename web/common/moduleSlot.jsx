// Where one area shows a module of another (the IPR demo on the plan journal,
// the AI workspace in the manager's analyst): the area renders a ModuleSlot
// with the module's id, and the shell, which knows every module and loads it
// on demand, provides the host that draws it.
import React, { createContext, useContext } from 'react';

export const ModuleHostContext = createContext(null);

export function ModuleSlot(props) {
  const Host = useContext(ModuleHostContext);
  if (!Host) throw new Error(`No module host for module ${props.id}`);
  return <Host {...props} />;
}
