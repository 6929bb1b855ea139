// A demonstration individual plan of a case as a Word document: the plan is
// asked of the architect worker (or built into the page when the worker gives
// none), the page assembles the .docx and writes it where the user chooses.
import React, { useRef, useState } from 'react';
import { errorText, invoke, saveDialog } from '../../common/invoke.js';
import { bytesToBase64 } from '../../common/base64.js';
import { demoIprFileName, WORD_FILTERS } from '../../common/word/documentRules.js';
import { demoIprBytes } from '../../common/word/wordExport.js';
import { requestArchitectPlan, savedSourceLine, STAGE_TEXTS } from './architectPlan.js';

export default function IprArchitectDemo({ caseId }) {
  const [state, setState] = useState({ kind: 'idle' });
  const running = useRef(false);
  const stage = (name) => setState({ kind: 'running', stage: name });

  const run = async () => {
    if (running.current) return;
    running.current = true;
    try {
      stage('connecting');
      stage('planning');
      const outcome = await requestArchitectPlan(caseId);
      stage('awaiting-path');
      const path = await saveDialog({ defaultPath: demoIprFileName(caseId), filters: WORD_FILTERS });
      if (typeof path !== 'string' || path === '') {
        setState({ kind: 'cancelled' });
        return;
      }
      stage('packing');
      const bytes = await demoIprBytes(outcome.document);
      stage('saving');
      await invoke('save_docx', { targetPath: path, base64Data: bytesToBase64(bytes) });
      setState({ kind: 'saved', path, source: outcome.source, notice: outcome.notice });
    } catch (err) {
      setState({ kind: 'error', message: `Не удалось сформировать DOCX: ${errorText(err)}` });
    } finally {
      running.current = false;
    }
  };

  const busy = state.kind === 'running';
  return (
    <section className="card ipr-demo">
      <h3>
        ИПР — demo через Архитектора <span className="ipr-pill muted">mock</span>
      </h3>
      <p className="muted">
        Worker возвращает структурированный план (mock-режим, без Gemini), Terminal собирает Word-документ локально. Если воркер недоступен — используется
        офлайн-копия плана.
      </p>
      <p>
        <strong>Что попадёт в документ</strong>
        <br />
        Контекст, цели сопровождения, сигналы риска, план действий, мониторинг динамики и блок приватности.
      </p>
      <button type="button" className="primary" disabled={busy} onClick={run}>
        {busy ? STAGE_TEXTS[state.stage] : 'Сформировать ИПР (demo)'}
      </button>
      {state.kind === 'saved' ? (
        <p className={state.source === 'worker' ? 'ok' : 'warn'}>
          DOCX сохранён: {state.path}
          <br />
          {savedSourceLine(state)}
        </p>
      ) : null}
      {state.kind === 'cancelled' ? <p className="muted">Сохранение отменено пользователем.</p> : null}
      {state.kind === 'error' ? <p className="error">{state.message}</p> : null}
    </section>
  );
}
