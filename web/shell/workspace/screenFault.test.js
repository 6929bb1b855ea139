// @vitest-environment happy-dom
// A screen that throws while drawing what it read: the rail and the other
// sections must stay, so the user can go on to the rest of their data.
import { act, createElement } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { button, installBridge, mountScreen, settle, unmountScreen } from '../../common/testing/screenHarness.js';
import WorkspaceShell from './WorkspaceShell.jsx';

function FaultyScreen() {
  throw new TypeError("Cannot read properties of null (reading 'label')");
}
const Registry = () => createElement('p', { className: 'registry-here' }, 'реестр');

const routes = [
  { id: 'dashboard', label: ['Дашборд', 'Dashboard'], icon: 'dashboard', screen: FaultyScreen },
  { id: 'registry', label: ['Реестр', 'Registry'], icon: 'registry', screen: Registry },
];

describe('a screen that throws while rendering', () => {
  afterEach(unmountScreen);

  it('leaves the rail and the other sections usable', async () => {
    installBridge({}, () => null);
    const cfg = { org_type: 'school', enabled_modules: {} };
    let thrown = null;
    let c = null;
    try {
      c = await mountScreen(WorkspaceShell, { routes, meta: {}, orgProfile: {}, specialistProfile: {}, terminalConfig: cfg, onConfigSaved: () => {} });
      await settle();
    } catch (e) {
      thrown = e;
    }
    expect(thrown).toBeNull();
    const other = button(c, /Реестр|Registry/);
    expect(other).toBeTruthy();
    await act(async () => other.click());
    await settle();
    expect(c.querySelector('.registry-here')).not.toBeNull();
  });
});
