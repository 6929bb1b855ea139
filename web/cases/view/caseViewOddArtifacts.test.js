// @vitest-environment happy-dom
// A case whose stored artifacts were written by an older version or edited
// by hand: the case view must still open, with the odd members shown as
// nothing rather than ending the page.
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { button, emptyLists, installBridge, mountScreen, settle, unmountScreen } from '../../common/testing/screenHarness.js';

vi.mock('../../common/cases/aipanel/AiSectionPanel.jsx', () => ({ default: () => null }));

import CaseView from './CaseView.jsx';

const cfg = { org_type: 'school', enabled_modules: {} };

async function openCase(artifacts) {
  installBridge({ db_get_case_artifacts: () => JSON.stringify(artifacts) }, emptyLists);
  let thrown = null;
  let c = null;
  try {
    c = await mountScreen(CaseView, { cfg, caseId: 'case-1', onBack: () => {}, onNavigate: () => {} });
    await settle();
    await settle();
  } catch (e) {
    thrown = e;
  }
  return { c, thrown };
}

describe('a case view over odd stored artifacts', () => {
  afterEach(unmountScreen);

  it('opens a case whose title is stored as an object', async () => {
    const { c, thrown } = await openCase({ situation_title: { ru: 'Конфликт в 7Б' }, situation_notes_append: 'заметки' });
    expect(thrown).toBeNull();
    expect(c.querySelector('.case-view-head h2')).not.toBeNull();
    expect(c.textContent).not.toContain('[object Object]');
  });

  it('opens a case whose analysis history holds an empty entry', async () => {
    const { c, thrown } = await openCase({
      situation_title: 'Конфликт в 7Б',
      ai_analyses: [null, { id: 'a1', label: 'Анализ', text: 'текст', saved_at: '2024-03-01T10:00:00Z' }],
    });
    expect(thrown).toBeNull();
    expect(c.querySelector('.case-view-head h2')?.textContent).toBe('Конфликт в 7Б');
    expect(c.textContent).toContain('Анализ');
  });

  it('opens a case whose analysis label is stored as an object', async () => {
    const { c, thrown } = await openCase({
      situation_title: 'Конфликт в 7Б',
      ai_analyses: [{ id: 'a1', label: { text: 'Анализ' }, text: 'текст', saved_at: '2024-03-01T10:00:00Z' }],
    });
    expect(thrown).toBeNull();
    expect(c.querySelector('.case-view-head h2')?.textContent).toBe('Конфликт в 7Б');
  });

  it('shows an analysis whose text is stored as an object', async () => {
    const { c, thrown } = await openCase({
      situation_title: 'Конфликт в 7Б',
      ai_analyses: [{ id: 'a1', label: 'Анализ', text: { body: 'текст' }, saved_at: '2024-03-01T10:00:00Z' }],
    });
    expect(thrown).toBeNull();
    let clicked = null;
    try {
      await act(async () => button(c, /Просмотр|View/).click());
      await settle();
    } catch (e) {
      clicked = e;
    }
    expect(clicked).toBeNull();
    expect(c.querySelector('.case-view-head h2')?.textContent).toBe('Конфликт в 7Б');
  });
});
