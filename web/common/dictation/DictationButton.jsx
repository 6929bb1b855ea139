// Speech into a text field: the host decides what to do with the recognised
// text (every host appends it). Where the web view has no speech recognition
// nothing is shown, and the host's field works as before.
import React, { useEffect, useRef, useState } from 'react';
import { uiText } from '../edition.js';
import { createDictation, DICTATION_LANG, speechRecognitionConstructor } from './dictation.js';

export function useDictation(onText, lang = DICTATION_LANG) {
  const textAction = useRef(onText);
  textAction.current = onText;
  const [state, setState] = useState({ listening: false, error: null });
  const controller = useRef(null);
  if (controller.current === null) {
    controller.current = createDictation({ onText: (t) => textAction.current?.(t), onChange: setState, lang });
  }
  useEffect(() => () => controller.current.stop(), []);
  return {
    listening: state.listening,
    error: state.error,
    start: controller.current.start,
    stop: controller.current.stop,
    supported: speechRecognitionConstructor() !== null,
  };
}

export function DictationButton({ onText, disabled = false, className = 'ob-btn secondary' }) {
  const { listening, error, start, supported } = useDictation(onText);
  if (!supported) return null;
  return (
    <span className="dictation">
      <button type="button" className={className} disabled={disabled} aria-pressed={listening} onClick={start}>
        {listening ? uiText('Слушаю…', 'Listening…') : uiText('Надиктовать', 'Dictate')}
      </button>
      {error ? <span className="muted small dictation-error"> {error}</span> : null}
    </span>
  );
}

export default DictationButton;
