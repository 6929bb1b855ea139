// The annual analytical report: AI drafts of the four sections from the
// specialist's figures, editing by hand, a final assembly, and a free chat.
// The texts are read from the profile's database and saved there as they
// are typed (annualDrafts); an AI answer that would replace text the user
// wrote is asked about first, and a declined one stays on offer.
import React, { useEffect, useMemo, useReducer, useRef, useState } from 'react';
import { uiText } from '../../common/edition.js';
import { onBeforeClose } from '../../common/beforeClose.js';
import { errorText } from '../../common/invoke.js';
import { ErrorLine } from '../../common/fields.jsx';
import { useCommand } from '../../common/useCommand.jsx';
import AiSectionPanel from '../../common/cases/aipanel/AiSectionPanel.jsx';
import AnnualYearRow from './AnnualYearRow.jsx';
import AnswerOffer from './AnswerOffer.jsx';
import { askAnnualReportAi } from './annualAi.js';
import { annualDrafts, discardQuestion, savingText } from './annualDrafts.js';
import { assemblyAnswer, draftsAnswer, initialScreen, panelAnswer, replacement, screenReducer } from './annualModel.js';
import { SECTIONS, assemblyMessage, failureStatus, panelContext, reportContext, stepButtonTexts } from './annualReport.js';
import { annualReportKey, annualReportYearsKey, listAnnualReports, readAnnualReport, readReportFigures } from './api.js';
import { earlierYearToOffer, schoolYearOf, yearChoices } from './schoolYears.js';
import '../planning.css';

const FIGURES_PART = ['статистика дашборда', 'dashboard statistics'];
const ASSEMBLY_PART = ['Финальная сборка', 'Final assembly'];
const DRAFTS_DONE = [
  "Разделы заполнены. Вы можете отредактировать их и запустить 'Финальную сборку'.",
  "Sections populated. You can edit them and run 'Final assembly'.",
];
const ASSEMBLY_DONE = [
  "Финальная сборка завершена. Результат помещен в поле 'Общие выводы' (для копирования).",
  "Final assembly complete. Result placed in 'General conclusions' field (for copying).",
];

// Runs work; a failure rejects with the status line that names the part.
async function named(part, work) {
  try {
    return await work();
  } catch (err) {
    throw new Error(failureStatus(part, errorText(err)), { cause: err });
  }
}

export default function AnnualReportScreen({ terminalUserId }) {
  const [screen, dispatch] = useReducer(screenReducer, initialScreen);
  const latest = useRef(screen);
  latest.current = screen;
  const [saving, setSaving] = useState(() => annualDrafts.state);
  useEffect(() => annualDrafts.subscribe(setSaving), []);

  // The school year the screen holds: the current one by the local
  // calendar, or an earlier one the user opened.
  const current = useMemo(() => schoolYearOf(), []);
  const [asked, setAsked] = useState(null);
  const year = asked ?? current;
  const years = useCommand(annualReportYearsKey(year), () => listAnnualReports(), { initialData: [] });

  // The stored report, or the texts not stored yet (annualDrafts.adopt).
  const stored = useCommand(annualReportKey(year), async () => {
    const shown = annualDrafts.adopt(await readAnnualReport(year));
    if (shown.year === null) throw new Error(uiText('профиль не назвал учебный год', 'the profile gave no school year'));
    return shown;
  });
  useEffect(() => {
    if (stored.data) dispatch({ type: 'loaded', year: stored.data.year, texts: stored.data.texts });
  }, [stored.data]);
  useEffect(() => {
    if (stored.error) dispatch({ type: 'unreadable', error: stored.error });
  }, [stored.error]);
  const readAgain = () => {
    dispatch({ type: 'loading' });
    stored.reload();
  };
  // Another year: what waits of this one is stored first.
  const openYear = async (next) => {
    if (next === (latest.current.year ?? year)) return;
    await annualDrafts.flush();
    dispatch({ type: 'loading' });
    setAsked(next === current ? null : next);
  };
  const choices = yearChoices(current, years.data);
  const earlier = earlierYearToOffer({ current, held: screen.phase === 'ready' ? screen.year : null, texts: screen.texts, listed: years.data });

  // Every change of the texts goes to the keeper, which saves it.
  useEffect(() => {
    if (screen.revision > 0) annualDrafts.change(screen.texts);
  }, [screen.revision, screen.texts]);
  // Leaving the screen, or the page going away, stores what waits.
  useEffect(() => {
    const away = () => annualDrafts.flush();
    window.addEventListener('pagehide', away);
    const offClose = onBeforeClose(away);
    return () => {
      window.removeEventListener('pagehide', away);
      offClose();
      annualDrafts.flush();
    };
  }, []);

  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const run = async (work) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      await work();
    } catch (err) {
      dispatch({ type: 'status', status: errorText(err) });
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  // Puts `answer` in when it discards nothing written or the user agrees;
  // whether it went in.
  const offer = async (answer) => {
    if (latest.current.phase !== 'ready') return false;
    const { lost } = replacement(latest.current.texts, answer);
    if (lost.length > 0 && (await window.confirm(discardQuestion(lost))) !== true) {
      dispatch({ type: 'declined', answer });
      return false;
    }
    dispatch({ type: 'replaced', answer, next: replacement(latest.current.texts, answer).next });
    return true;
  };

  const figures = () =>
    named(uiText(...FIGURES_PART), async () => {
      const f = await readReportFigures();
      return reportContext(f.dashboard, f.entries, f.period);
    });

  const drafts = () =>
    run(async () => {
      dispatch({ type: 'status', status: 'ИИ генерирует разделы...' });
      const context = await figures();
      const answers = await Promise.all(
        SECTIONS.map((s) => named(uiText(...s.label), () => askAnnualReportAi(uiText(...s.draft), { context, terminalUserId }))),
      );
      await offer(draftsAnswer(answers, uiText(...DRAFTS_DONE)));
    });

  const assemble = () =>
    run(async () => {
      dispatch({ type: 'status', status: uiText('Причесывание и финальная сборка...', 'Refining and final assembly...') });
      const sent = latest.current.texts;
      const context = await figures();
      const answer = await named(uiText(...ASSEMBLY_PART), () => askAnnualReportAi(assemblyMessage(sent), { context, terminalUserId }));
      await offer(assemblyAnswer(answer, sent, uiText(...ASSEMBLY_DONE)));
    });

  const ready = screen.phase === 'ready';
  const buttons = stepButtonTexts(busy);
  const offered = (kind) =>
    screen.offer?.kind === kind ? (
      <AnswerOffer offer={screen.offer} busy={busy} onApply={() => run(() => offer(screen.offer))} onDismiss={() => dispatch({ type: 'dismissed' })} />
    ) : null;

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
        <AnnualYearRow
          shown={screen.year ?? year}
          current={current}
          choices={choices}
          earlier={earlier}
          held={screen.phase === 'ready' ? screen.year : null}
          disabled={busy}
          loading={screen.phase === 'loading'}
          onOpen={openYear}
        />
      </section>
      <section className="card workspace-panel step">
        <h3>🤖 {uiText('Шаг 1: Автопилот (ИИ-Генерация)', 'Step 1: Autopilot (AI Generation)')}</h3>
        <p className="muted">
          {uiText(
            'ИИ автоматически сформирует первый черновик по всем разделам, используя статистику вашей работы.',
            'AI will automatically generate a draft for all sections using your work statistics.',
          )}
        </p>
        <button type="button" className="primary" disabled={busy || !ready} onClick={drafts}>
          {buttons.drafts}
        </button>
        {screen.status ? (
          <p className="annual-status" role="status">
            {screen.status}
          </p>
        ) : null}
        {offered('drafts')}
      </section>
      <section className="card workspace-panel step">
        <h3>✍️ {uiText('Шаг 2: Ручная правка разделов отчета', 'Step 2: Manual editing of report sections')}</h3>
        <p className="muted">
          {uiText(
            'Вы можете свободно корректировать, удалять или добавлять текст в любом из разделов ниже.',
            'You can freely edit, delete, or add text in any of the sections below.',
          )}
        </p>
        {screen.phase === 'unreadable' ? (
          <div className="annual-unreadable">
            <ErrorLine
              message={uiText(
                `Сохранённый отчёт не прочитан: ${screen.readError}. Правка закрыта, чтобы не записать поверх него.`,
                `The saved report could not be read: ${screen.readError}. Editing is closed so that nothing is written over it.`,
              )}
            />
            <button type="button" className="secondary" onClick={readAgain}>
              {uiText('Прочитать снова', 'Read again')}
            </button>
          </div>
        ) : null}
        {ready ? (
          <p className={saving.phase === 'failed' ? 'annual-saving error' : 'annual-saving muted'} aria-live="polite">
            {savingText(saving)}
          </p>
        ) : null}
        {SECTIONS.map((s, i) => (
          <label key={i} className="field">
            <span>{`${i + 1}. ${uiText(...s.label)}`}</span>
            <textarea
              rows={i === 3 ? 8 : 5}
              value={screen.texts[i]}
              readOnly={!ready}
              aria-busy={screen.phase === 'loading'}
              onChange={(e) => dispatch({ type: 'edit', index: i, text: e.target.value })}
              onBlur={() => annualDrafts.flush()}
            />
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
        <button type="button" className="primary" disabled={busy || !ready} onClick={assemble}>
          {buttons.assembly}
        </button>
        {offered('assembly')}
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
          documentContext={panelContext(screen.texts)}
          cardSaved
          onApplyResult={(_stage, text) => offer(panelAnswer(text))}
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
