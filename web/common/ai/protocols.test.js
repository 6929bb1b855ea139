import { describe, expect, it } from 'vitest';
import {
  architectPrompt,
  ARCHITECT_PROMPTS,
  CASE_EXPERTISE_PROTOCOLS,
  documentKindFor,
  documentKindLabel,
  EXPERT_PROTOCOLS_RU,
  expertPrompt,
  expertPromptsOf,
  PROTOCOL_PROMPTS,
  protocolsOfEdition,
  structuringPrompt,
  STRUCTURING_PROMPTS,
} from './protocols.js';

describe('expert protocols', () => {
  it.each([
    ['ru', ['Характеристика', '025/у', 'ФАП', 'BIP', 'ППк', 'Аудит'], ['child_profile', 'conclusion', 'fba', 'mdr']],
    ['intl', ['Profile', 'Psychological Report', 'FBA', 'BIP', 'MDR', 'Audit'], ['child_profile', 'conclusion', 'fba', 'mdr']],
  ])('the %s edition lists the case chips and the IPR protocols in order', (edition, caseLabels, iprIds) => {
    const table = protocolsOfEdition(edition);
    expect(table.protocols.caseExpertise.map((p) => p.label)).toEqual(caseLabels);
    expect(table.protocols.iprExpertise.map((p) => p.id)).toEqual(iprIds);
    expect(Object.keys(table.labels)).toHaveLength(7);
  });

  it('keeps program_audit out of both lists', () => {
    const { protocols, labels } = EXPERT_PROTOCOLS_RU;
    expect([...protocols.caseExpertise, ...protocols.iprExpertise].some((p) => p.id === 'program_audit')).toBe(false);
    expect(labels.program_audit).toBe('Анализ профилактической программы');
  });

  it('fixes the case list of the edition the page started in', () => {
    expect(CASE_EXPERTISE_PROTOCOLS.map((p) => p.label)).toEqual(protocolsOfEdition('intl').protocols.caseExpertise.map((p) => p.label));
  });

  it('gives English conclusion and MDR prompts in intl while audit, fba and bip stay Russian', () => {
    const intl = expertPromptsOf('intl');
    const ru = expertPromptsOf('ru');
    expect(intl.conclusion).toBe('Draft a comprehensive psychological report based on the provided materials.');
    expect(intl.mdr).toBe('Draft a Multi-Disciplinary Review (MDR) based on the provided materials.');
    expect(ru.conclusion).toMatch(/^Сформируй психологическое заключение по структуре формы 025\/у/);
    for (const id of ['audit', 'fba', 'bip']) expect(intl[id]).toBe(ru[id]);
  });

  it.each([
    ['bip', PROTOCOL_PROMPTS.bip],
    ['child_profile', PROTOCOL_PROMPTS.child_profile],
    ['program_audit', PROTOCOL_PROMPTS.program_audit],
    ['fba', expertPromptsOf('ru').fba],
    ['unknown', expertPromptsOf('ru').audit],
    ['', expertPromptsOf('ru').audit],
  ])('expertPrompt(%j)', (id, text) => {
    expect(expertPrompt(id, expertPromptsOf('ru'))).toBe(text);
  });

  it('prefers the longer BIP prompt to the short one', () => {
    expect(expertPrompt('bip')).not.toBe(expertPromptsOf('ru').bip);
    expect(expertPrompt('bip')).toMatch(/^Сформируй План поведенческого вмешательства \(BIP\) на основе/);
  });
});

describe('architect prompts and document kinds', () => {
  it.each([
    ['safety', 'plan', 'safety_plan', 'organization_plan'],
    ['consultation', 'report', 'consultation_report', 'consultation_report'],
    ['group', 'report', 'group_report', 'group_report'],
    ['ipr', 'plan', 'ipr_plan', 'ipr_plan'],
    ['case', 'report', 'case_report', 'case_report'],
    ['ipr', 'draft', 'group_plan', 'ipr_draft'],
  ])('(%s, %s) prompts with %s and is the kind %s', (category, stage, promptKey, kind) => {
    expect(architectPrompt(category, stage)).toBe(ARCHITECT_PROMPTS[promptKey]);
    expect(documentKindFor(category, stage)).toBe(kind);
  });

  it('names the case report after the participants by their markers', () => {
    expect(ARCHITECT_PROMPTS.case_report).toMatch(/маркерам/);
    expect(
      ARCHITECT_PROMPTS.case_report.endsWith(
        'Структура: картина ситуации, роли участников, риски, сделанное, выводы и рекомендации. Без ФИО и выдуманных фактов.',
      ),
    ).toBe(true);
  });

  it.each([
    ['group_plan', 'План группового занятия'],
    ['organization_report', 'Отчёт о реализации программы организации'],
    ['case_report', 'case_report'],
    ['toString', 'toString'],
  ])('documentKindLabel(%s)', (kind, label) => {
    expect(documentKindLabel(kind)).toBe(label);
  });
});

describe('structuring prompts', () => {
  it.each(['group', 'ipr', 'safety', 'default', '', 'constructor'])('%j takes the default prompt', (category) => {
    expect(structuringPrompt(category)).toBe('Проанализируй текст и разложи его по соответствующим полям.\nТекст для разбора:\n');
  });

  it('splits a consultation into the four visit-card fields and ends with the text line', () => {
    const prompt = structuringPrompt('consultation');
    expect(prompt).toBe(STRUCTURING_PROMPTS.consultation);
    expect(prompt.startsWith('Ты — ассистент школьного психолога. Тебе дан надиктованный или вставленный текст сессии.')).toBe(true);
    const at = (s) => prompt.indexOf(s);
    const order = ['=== ПОЛЯ КАРТОЧКИ ===', '«Что было на встрече»', '«Что делали»', '«Текущие выводы»', '«Рекомендации и задания»', '=== ПРАВИЛА ==='];
    expect(order.map(at).every((i, k, all) => i >= 0 && (k === 0 || i > all[k - 1]))).toBe(true);
    for (const key of ['observations', 'intervention', 'assessmentResponse', 'plan', 'themes', 'goal', 'REL_PEER', 'PSY_ANXIETY', 'FAM_CONFLICT']) {
      expect(prompt).toContain(key);
    }
    expect(prompt.endsWith('\nТекст для разбора:\n')).toBe(true);
  });
});
