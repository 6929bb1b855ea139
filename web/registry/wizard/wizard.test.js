import { describe, expect, it } from 'vitest';
import { buildRegistryGuide, passwordManagerTagLabel } from '../guide/guideContent.js';
import { toCommercialWording } from '../guide/wording.js';
import { initialWizardState, progressDots, stepErrorMarks, wizardReducer } from './wizardModel.js';
import { pickRegistryWizardTexts } from './wizardTexts.js';

const texts = pickRegistryWizardTexts(false, 'ru');
const play = (actions, from = initialWizardState) => actions.reduce((s, a) => wizardReducer(s, a, texts), from);
const ackAndNext = [{ type: 'ack', checked: true }, { type: 'next' }];

describe('registry wizard steps', () => {
  it.each([
    ['Next without the tick', [{ type: 'continue' }, { type: 'next' }], { phase: 'steps', stepIndex: 0, stepHint: texts.stepAckRequiredHint }],
    ['ticking clears the hint', [{ type: 'continue' }, { type: 'next' }, { type: 'ack', checked: true }], { stepIndex: 0, stepHint: null }],
    ['unticking keeps no hint until Next', [{ type: 'continue' }, { type: 'ack', checked: true }, { type: 'ack', checked: false }], { stepHint: null }],
    ['Back on step 1 returns to the intro', [{ type: 'continue' }, { type: 'back' }], { phase: 'intro', stepIndex: 0 }],
    [
      'save-key needs a choice',
      [{ type: 'continue' }, ...ackAndNext, ...ackAndNext, ...ackAndNext, ...ackAndNext],
      { stepIndex: 3, stepHint: texts.keyStorageRequiredHint },
    ],
    [
      'a choice clears the hint and lets it on',
      [{ type: 'continue' }, ...ackAndNext, ...ackAndNext, ...ackAndNext, ...ackAndNext, { type: 'keyStorage', id: 'paper' }, { type: 'next' }],
      { stepIndex: 4, stepHint: null, keyStorage: 'paper' },
    ],
  ])('%s', (_, actions, expected) => expect(play(actions)).toMatchObject(expected));

  const atCreate = play([
    { type: 'continue' },
    ...ackAndNext,
    ...ackAndNext,
    ...ackAndNext,
    { type: 'ack', checked: true },
    { type: 'keyStorage', id: 'pm' },
    { type: 'next' },
    ...ackAndNext,
  ]);

  it('reaches the creation step, and Back lands on the last step with every tick kept', () => {
    expect(atCreate.phase).toBe('create');
    const back = play([{ type: 'back' }], atCreate);
    expect(back).toMatchObject({ phase: 'steps', stepIndex: 4 });
    expect(Object.values(back.acks)).toEqual([true, true, true, true, true]);
    expect(play([{ type: 'next' }], back).phase).toBe('create');
  });

  it('creates only with the creation tick', () => {
    expect(play([{ type: 'create' }], atCreate).createHint).toBe(texts.createAckRequiredHint);
    expect(play([{ type: 'create' }, { type: 'createAck', checked: true }], atCreate).createHint).toBeNull();
  });

  it('marks only the option group in error on save-key with the tick given', () => {
    const s = play([{ type: 'continue' }, ...ackAndNext, ...ackAndNext, ...ackAndNext, ...ackAndNext]);
    expect(stepErrorMarks(s, texts)).toEqual({ ack: false, options: true });
  });

  it.each([
    [play([{ type: 'continue' }, ...ackAndNext, ...ackAndNext]), [true, true, true, false, false, false], 2],
    [atCreate, [true, true, true, true, true, true], 5],
    [initialWizardState, [], -1],
  ])('progress dots %#', (state, done, current) => {
    const dots = progressDots(state);
    expect(dots.map((d) => d.done)).toEqual(done);
    expect(dots.findIndex((d) => d.current)).toBe(current);
  });
});

describe('wording by edition and organisation', () => {
  it.each([
    ['школы или центра', 'центра'],
    ['директору и одному заместителю', 'руководителю центра и ответственному сотруднику'],
    ['Kovrel у директора или зама школы', 'Ruvo у руководителя центра центра'],
    ['без замен', 'без замен'],
  ])('%j in the centre wording is %j', (from, to) => expect(toCommercialWording(from)).toBe(to));

  it('changes only step two and the paper option for a Russian centre, nothing in English', () => {
    const ru = pickRegistryWizardTexts(true, 'ru');
    const changed = ru.steps.filter((s, i) => JSON.stringify(s) !== JSON.stringify(texts.steps[i])).map((s) => s.id);
    expect(changed).toEqual(['two-secrets']);
    expect(ru.steps[1].lead).toContain('Ruvo');
    expect(ru.keyStorageOptions[2].hint).toBe('Запечатанный конверт у руководителя центра.');
    expect(pickRegistryWizardTexts(true, 'intl')).toBe(pickRegistryWizardTexts(false, 'intl'));
  });

  it('builds the guide per edition: English names Kovrel, a Russian centre Ruvo', () => {
    const en = buildRegistryGuide(true, 'intl');
    expect(en.sections.map((s) => s.id)).toEqual(['what-is-registry', 'master-device', 'passwords', 'backup']);
    expect(en.passwordManagers).toHaveLength(3);
    expect(JSON.stringify({ ...en, productName: null })).not.toContain('Ruvo');
    expect(en.legalNote).toBe("Kovrel is not the data controller for registry PII. Cloud and password-manager choice is your organization's decision.");
    const ru = buildRegistryGuide(true, 'ru');
    expect(ru.sections[0].id).toBe('who-needs-this');
    for (const id of ['passwords', 'backup', '152fz']) expect(JSON.stringify(ru.sections.find((s) => s.id === id))).toContain('Ruvo');
    expect(ru.sections.find((s) => s.id === '152fz').paragraphs[0]).toContain('центр');
    for (const id of ['passwork', 'kaspersky-pm', 'keepass']) expect(ru.passwordManagers.find((p) => p.id === id).howTo).toContain('Ruvo');
    expect(ru.pmIntegratorNote.startsWith('Ruvo ')).toBe(true);
    expect(buildRegistryGuide(false, 'ru').supportFaq[0].q).toBe('Директору нужен пароль реестра?');
    expect(passwordManagerTagLabel('weird')).toBe('weird');
  });
});
