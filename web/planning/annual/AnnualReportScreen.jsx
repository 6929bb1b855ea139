// The annual analytical report: AI drafts of the four sections from the
// specialist's figures, editing by hand, a final assembly, and a free chat.
// The texts are kept in memory for the whole unlocked session (annualDrafts),
// and replacing a text the user wrote is asked about first.
import React, { useEffect, useRef, useState } from 'react';
import { uiText } from '../../common/edition.js';
import { errorText } from '../../common/invoke.js';
import AiSectionPanel from '../../common/cases/aipanel/AiSectionPanel.jsx';
import { askAnnualReportAi } from './annualAi.js';
import { KEPT_STATUS, annualDrafts, assemblyInputs, discardQuestion, discardedSections } from './annualDrafts.js';
import { SECTIONS, assemblyMessage, failureStatus, panelContext, reportContext, stepButtonTexts } from './annualReport.js';
import { readReportFigures } from './api.js';
import '../planning.css';

const FIGURES_PART = ['статистика дашборда', 'dashboard statistics'];
const ASSEMBLY_PART = ['Финальная сборка', 'Final assembly'];

// Runs work; a failure rejects with the status line that names the part.
async function named(part, work) {
  try {
    return await work();
  } catch (err) {
    throw new Error(failureStatus(part, errorText(err)), { cause: err });
  }
}

export default function AnnualReportScreen({ terminalUserId }) {
  const [sections, setSections] = useState(() => annualDrafts.texts);
  const latest = useRef(sections);
  latest.current = sections;
  useEffect(() => annualDrafts.keep(sections), [sections]);

  // Whether `next` may replace the texts: yes when it discards nothing
  // written, else the user's answer.
  const mayReplace = async (next, inputs) => {
    const lost = discardedSections(latest.current, next, inputs);
    return lost.length === 0 || (await window.confirm(discardQuestion(lost))) === true;
  };
  const [busy, setBusy] = useState(false);
  const [status, setStatus] = useState(null);
  const running = useRef(false);

  const run = async (work) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      await work();
    } catch (err) {
      setStatus(errorText(err));
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  const figures = () =>
    named(uiText(...FIGURES_PART), async () => {
      const f = await readReportFigures();
      return reportContext(f.dashboard, f.entries, f.period);
    });

  const drafts = () =>
    run(async () => {
      setStatus('ИИ генерирует разделы...');
      const context = await figures();
      const answers = await Promise.all(
        SECTIONS.map((s) => named(uiText(...s.label), () => askAnnualReportAi(uiText(...s.draft), { context, terminalUserId }))),
      );
      if (!(await mayReplace(answers))) {
        setStatus(uiText(...KEPT_STATUS));
        return;
      }
      setSections(answers);
      setStatus(
        uiText(
          "Разделы заполнены. Вы можете отредактировать их и запустить 'Финальную сборку'.",
          "Sections populated. You can edit them and run 'Final assembly'.",
        ),
      );
    });

  const assemble = () =>
    run(async () => {
      setStatus(uiText('Причесывание и финальная сборка...', 'Refining and final assembly...'));
      const sent = latest.current;
      const context = await figures();
      const answer = await named(uiText(...ASSEMBLY_PART), () => askAnnualReportAi(assemblyMessage(sent), { context, terminalUserId }));
      const now = latest.current;
      if (!(await mayReplace([now[0], now[1], now[2], answer], assemblyInputs(sent, now)))) {
        setStatus(uiText(...KEPT_STATUS));
        return;
      }
      setSections((s) => [s[0], s[1], s[2], answer]);
      setStatus(
        uiText(
          "Финальная сборка завершена. Результат помещен в поле 'Общие выводы' (для копирования).",
          "Final assembly complete. Result placed in 'General conclusions' field (for copying).",
        ),
      );
    });

  const buttons = stepButtonTexts(busy);
  const setSection = (i, text) => setSections((s) => s.map((t, k) => (k === i ? text : t)));

  return (
    <div className="annual-report">
      <section className="card workspace-panel">
        <h2>{uiText('Аналитический отчет за год (Форма 5)', 'Annual Analytical Report (Form 5)')}</h2>
        <p className="subtitle">
          {uiText(
            'Смешанный метод: ИИ готовит черновик каждого раздела по статистике вашего дашборда, вы дорабатываете текст вручную, а финальная сборка выравнивает его стилистически.',
            'A mixed method: AI drafts each section from your dashboard statistics, you finish the text by hand, and a final assembly aligns its style.',
          )}
        </p>
      </section>
      <section className="card workspace-panel step">
        <h3>🤖 {uiText('Шаг 1: Автопилот (ИИ-Генерация)', 'Step 1: Autopilot (AI Generation)')}</h3>
        <p className="muted">
          {uiText(
            'ИИ автоматически сформирует первый черновик по всем разделам, используя статистику вашей работы.',
            'AI will automatically generate a draft for all sections using your work statistics.',
          )}
        </p>
        <button type="button" className="primary" disabled={busy} onClick={drafts}>
          {buttons.drafts}
        </button>
        {status ? (
          <p className="annual-status" role="status">
            {status}
          </p>
        ) : null}
      </section>
      <section className="card workspace-panel step">
        <h3>✍️ {uiText('Шаг 2: Ручная правка разделов отчета', 'Step 2: Manual editing of report sections')}</h3>
        <p className="muted">
          {uiText(
            'Вы можете свободно корректировать, удалять или добавлять текст в любом из разделов ниже.',
            'You can freely edit, delete, or add text in any of the sections below.',
          )}
        </p>
        {SECTIONS.map((s, i) => (
          <label key={i} className="field">
            <span>{`${i + 1}. ${uiText(...s.label)}`}</span>
            <textarea rows={i === 3 ? 8 : 5} value={sections[i]} onChange={(e) => setSection(i, e.target.value)} />
          </label>
        ))}
      </section>
      <section className="card workspace-panel step">
        <h3>✨ {uiText('Шаг 3: Сборка и Полировка', 'Step 3: Assembly & Polishing')}</h3>
        <p className="muted">
          {uiText(
            'ИИ объединит все 4 раздела выше, выполнит стилистическое выравнивание и сделает текст профессиональным.',
            'AI will combine all 4 sections above, run stylistic alignment, and make the text professional.',
          )}
        </p>
        <button type="button" className="primary" disabled={busy} onClick={assemble}>
          {buttons.assembly}
        </button>
      </section>
      <section className="card workspace-panel step">
        <h3>🤖 {uiText('ИИ-Помощник отчета (Свободный чат)', 'AI Report Copilot (Free Chat)')}</h3>
        <p className="muted">
          {uiText(
            'Используйте чат ниже для свободного обсуждения отчета, точечного рерайта или создания плана работы.',
            'Use the chat below for free discussion of the report, specific rewrites, or creating a work plan.',
          )}
        </p>
        <AiSectionPanel
          terminalUserId={terminalUserId}
          category="consultation"
          documentContext={panelContext(sections)}
          cardSaved
          onApplyResult={async (_stage, text) => {
            const now = latest.current;
            if (await mayReplace([now[0], now[1], now[2], text])) setSection(3, text);
          }}
          planButtonLabel={uiText('Создать план (ИИ)', 'Create plan (AI)')}
          reportButtonLabel={uiText('Сгенерировать отчёт', 'Generate report')}
          showExpertiseButton
          expertiseButtonLabel={uiText('Провести аудит', 'Conduct audit')}
          customExpertisePrompt={uiText(
            'Проведи методический аудит выводов годового отчета. Оцени полноту выводов, их соответствие профессиональным стандартам, и предложи рекомендации по задачам на следующий год.',
            'Conduct a methodological audit of the annual report conclusions. Assess the completeness of the conclusions, alignment with professional standards, and suggest recommendations for goals for next year.',
          )}
        />
      </section>
    </div>
  );
}
