// The registry's set-up wizard: an intro, five steps to acknowledge one by
// one, and the creation step that asks the registry screen to switch on.
import React, { useMemo, useReducer } from 'react';
import RegistryGuidePanel from '../guide/RegistryGuidePanel.jsx';
import { initialWizardState, progressDots, stepErrorMarks, wizardReducer } from './wizardModel.js';
import { pickRegistryWizardTexts } from './wizardTexts.js';

function Progress({ state }) {
  const dots = progressDots(state);
  if (dots.length === 0) return null;
  return (
    <div className="registry-wizard-progress" aria-hidden="true">
      {dots.map((d, i) => (
        <span key={i} className={['registry-wizard-dot', d.done ? 'done' : '', d.current ? 'current' : ''].filter(Boolean).join(' ')} />
      ))}
    </div>
  );
}

export default function RegistryWizard({ commercial = false, busy, error, introOnly = false, onCreate, onDismiss, onStartSetup }) {
  const texts = useMemo(() => pickRegistryWizardTexts(commercial), [commercial]);
  const [state, dispatch] = useReducer((s, a) => wizardReducer(s, a, texts), initialWizardState);
  const step = texts.steps[state.stepIndex];
  const marks = stepErrorMarks(state, texts);

  let body;
  if (state.phase === 'intro') {
    body = (
      <>
        <h2>{texts.introTitle}</h2>
        <p className="muted">{texts.introLead}</p>
        <div className="registry-wizard-columns">
          <div>
            <h3>Без реестра</h3>
            <ul>
              {texts.withoutRegistry.map((t) => (
                <li key={t}>{t}</li>
              ))}
            </ul>
          </div>
          <div className="accent">
            <h3>С реестром</h3>
            <ul>
              {texts.withRegistry.map((t) => (
                <li key={t}>{t}</li>
              ))}
            </ul>
          </div>
        </div>
        <div className="registry-wizard-actions">
          <button
            type="button"
            className="primary"
            onClick={() => {
              onStartSetup?.();
              dispatch({ type: 'continue' });
            }}
          >
            {texts.continueLabel}
          </button>
          {introOnly ? null : (
            <button type="button" className="secondary" onClick={() => onDismiss?.()}>
              {texts.dismissLabel}
            </button>
          )}
        </div>
      </>
    );
  } else if (state.phase === 'steps') {
    body = (
      <>
        <h2>{step.title}</h2>
        <p>{step.lead}</p>
        <ul>
          {step.bullets.map((b) => (
            <li key={b}>{b}</li>
          ))}
        </ul>
        {step.id === 'save-key' ? (
          <div role="radiogroup" aria-label="Способ хранения ключа" className={marks.options ? 'registry-wizard-options error' : 'registry-wizard-options'}>
            {texts.keyStorageOptions.map((o) => (
              <label key={o.id} className="registry-wizard-option">
                <input
                  type="radio"
                  name="registry-key-storage"
                  checked={state.keyStorage === o.id}
                  onChange={() => dispatch({ type: 'keyStorage', id: o.id })}
                />
                <span>
                  <strong>{o.label}</strong>
                  <small>{o.hint}</small>
                </span>
              </label>
            ))}
          </div>
        ) : null}
        {step.tip ? <p className="registry-wizard-tip">{step.tip}</p> : null}
        <label className={marks.ack ? 'registry-wizard-ack error' : 'registry-wizard-ack'}>
          <input type="checkbox" checked={state.acks[step.id] === true} onChange={(e) => dispatch({ type: 'ack', checked: e.target.checked })} />{' '}
          {step.confirmLabel}
        </label>
        {state.stepHint ? <p className="error">{state.stepHint}</p> : null}
        <div className="registry-wizard-actions">
          <button type="button" className="secondary" onClick={() => dispatch({ type: 'back' })}>
            {texts.backLabel}
          </button>
          <button type="button" className="primary" onClick={() => dispatch({ type: 'next' })}>
            {texts.nextLabel}
          </button>
        </div>
      </>
    );
  } else {
    body = (
      <>
        <h2>{texts.createTitle}</h2>
        <p>{texts.createLead}</p>
        <label className="registry-wizard-ack">
          <input type="checkbox" checked={state.createAck} onChange={(e) => dispatch({ type: 'createAck', checked: e.target.checked })} />{' '}
          {texts.createConfirmLabel}
        </label>
        {state.createHint ? <p className="error">{state.createHint}</p> : null}
        <div className="registry-wizard-actions">
          <button type="button" className="secondary" onClick={() => dispatch({ type: 'back' })}>
            {texts.backLabel}
          </button>
          <button
            type="button"
            className="primary"
            disabled={busy}
            onClick={() => {
              dispatch({ type: 'create' });
              if (state.createAck) onCreate?.();
            }}
          >
            {busy ? 'Создаём реестр…' : texts.createButtonLabel}
          </button>
        </div>
        {error ? <p className="error">{error}</p> : null}
      </>
    );
  }

  return (
    <div className="registry-wizard">
      <Progress state={state} />
      {body}
      <button type="button" className="link-button registry-wizard-guide-toggle" onClick={() => dispatch({ type: 'toggleGuide' })}>
        {state.guideOpen ? texts.hideGuideLabel : texts.fullGuideLabel}
      </button>
      {state.guideOpen ? <RegistryGuidePanel commercial={commercial} /> : null}
    </div>
  );
}
