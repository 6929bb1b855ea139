// @vitest-environment happy-dom
// An expertise is run for the protocol chosen and the participant in focus
// when it starts. Its answer must not appear under another protocol or
// another participant brought up meanwhile: saved from there, it would be
// stored as that one's conclusion, over the one the case holds.
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { button, emptyLists, installBridge, mountScreen, settle, unmountScreen } from '../../common/testing/screenHarness.js';

const ai = vi.hoisted(() => ({ held: [] }));
vi.mock('../../common/ai/aiClient.js', async (importOriginal) => ({
  ...(await importOriginal()),
  aiChat: (request) => new Promise((resolve, reject) => ai.held.push({ request, resolve, reject })),
}));

const { default: ExpertPanel } = await import('./ExpertPanel.jsx');
const { CaseExpertisePanel } = await import('./ExpertiseView.jsx');

const PROTOCOLS = [
  { id: 'fba', label: 'FBA', tooltip: 'FBA' },
  { id: 'mdr', label: 'MDR', tooltip: 'MDR' },
];

async function mountPanel() {
  const saves = [];
  const saved = { mdr: { text: 'Stored MDR conclusion' } };
  const c = await mountScreen(ExpertPanel, {
    documentContext: '',
    protocols: PROTOCOLS,
    saved,
    outgoing: async (text) => text,
    onSave: async (protocolId, result) => saves.push({ protocolId, text: result.text }),
  });
  const pick = (label) => act(async () => button(c, new RegExp(`^${label}$`)).click());
  const start = async () => {
    await act(async () => button(c, /Запустить экспертизу/).click());
    await settle();
  };
  return { c, saves, pick, start };
}

describe('an expertise run answered after another protocol was chosen', () => {
  afterEach(() => {
    ai.held.length = 0;
    return unmountScreen();
  });

  it.each([
    ['its answer', (run) => run.resolve({ reply: 'FBA answer', raw_text: 'FBA answer' })],
    ['its failure', (run) => run.reject(new Error('AI unavailable'))],
  ])('leaves %s out of the protocol now shown', async (_, settleRun) => {
    const { c, saves, pick, start } = await mountPanel();
    await pick('FBA');
    await start();
    expect(ai.held).toHaveLength(1);
    await pick('MDR');
    await act(async () => settleRun(ai.held.shift()));
    await settle();

    expect(c.textContent).not.toContain('FBA answer');
    expect(c.textContent).not.toContain('AI unavailable');
    expect(button(c, /Сохранить в карточку/)).toBeUndefined();
    expect(saves).toEqual([]);
  });

  it('still shows the answer of the protocol it was run for', async () => {
    const { c, saves, pick, start } = await mountPanel();
    await pick('MDR');
    await start();
    await act(async () => ai.held.shift().resolve({ reply: 'MDR answer', raw_text: 'MDR answer' }));
    await settle();
    expect(c.querySelector('.expert-reply')?.textContent).toBe('MDR answer');
    await act(async () => button(c, /Сохранить в карточку/).click());
    await settle();
    expect(saves).toEqual([{ protocolId: 'mdr', text: 'MDR answer' }]);
  });
});

const ANSWER = { reply: 'Answer for the first pupil', raw_text: 'Answer for the first pupil' };

async function mountCase() {
  let stored = JSON.stringify({ expert_by_participant: { p2: { fba: { text: 'Stored for the second pupil' } } } });
  installBridge(
    {
      db_get_case_artifacts: () => stored,
      db_update_case_artifacts: ({ payload }) => {
        stored = payload.case_artifacts_json;
        return null;
      },
      db_list_case_participants: () => [
        { alias_id: 'p1', role: 'student', role_no: 1 },
        { alias_id: 'p2', role: 'student', role_no: 2 },
      ],
    },
    emptyLists,
  );
  const c = await mountScreen(CaseExpertisePanel, { cfg: { org_type: 'school' }, caseId: 'case-1' });
  await settle();
  await settle();
  const focus = (n) => act(async () => c.querySelectorAll('[role="tab"]')[n].click());
  const answer = async () => {
    await act(async () => ai.held.shift().resolve(ANSWER));
    await settle();
  };
  return { c, focus, answer, stored: () => JSON.parse(stored) };
}

describe('an expertise answer after the focus moved to another participant', () => {
  afterEach(() => {
    ai.held.length = 0;
    return unmountScreen();
  });

  it.each([
    ['while it runs', async ({ focus, answer }) => (await focus(2), await answer())],
    ['once it answered', async ({ focus, answer }) => (await answer(), await focus(2))],
  ])('is not offered to the other participant %s', async (_, move) => {
    const screen = await mountCase();
    const { c, focus } = screen;
    await focus(1);
    await act(async () => button(c, /^(FBA|ФАП)$/).click());
    await act(async () => button(c, /Запустить экспертизу/).click());
    await settle();
    expect(ai.held).toHaveLength(1);
    await move(screen);

    expect(c.querySelector('.expert-reply')).toBeNull();
    expect(button(c, /Сохранить в карточку/)).toBeUndefined();
    expect(screen.stored().expert_by_participant.p2.fba.text).toBe('Stored for the second pupil');
  });

  it('shows the answer while its participant stays in focus', async () => {
    const { c, focus, answer } = await mountCase();
    await focus(1);
    await act(async () => button(c, /^(FBA|ФАП)$/).click());
    await act(async () => button(c, /Запустить экспертизу/).click());
    await settle();
    await answer();
    expect(c.querySelector('.expert-reply')?.textContent).toBe(ANSWER.reply);
  });
});
