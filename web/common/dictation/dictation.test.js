import { describe, expect, it } from 'vitest';
import { createDictation, DICTATION_TEXTS, speechRecognitionConstructor, transcriptOf } from './dictation.js';

// A stand-in for the web view's recognition that the test drives by hand.
function fakeWindow({ failStart = false, prefixed = false } = {}) {
  const made = [];
  class Recognition {
    constructor() {
      made.push(this);
      this.stopped = false;
    }
    start() {
      if (failStart) throw new Error('not allowed');
    }
    stop() {
      this.stopped = true;
    }
  }
  return { win: prefixed ? { webkitSpeechRecognition: Recognition } : { SpeechRecognition: Recognition }, made };
}

function results(...transcripts) {
  return { results: transcripts.map((t) => [{ transcript: t }]) };
}

function setup(options) {
  const { win, made } = fakeWindow(options);
  const texts = [];
  const states = [];
  const d = createDictation({ win, onText: (t) => texts.push(t), onChange: (s) => states.push(s) });
  return { d, made, texts, states };
}

describe('dictation', () => {
  it('finds the plain or the prefixed constructor, or none', () => {
    expect(speechRecognitionConstructor(fakeWindow().win)).not.toBeNull();
    expect(speechRecognitionConstructor(fakeWindow({ prefixed: true }).win)).not.toBeNull();
    expect(speechRecognitionConstructor({})).toBeNull();
    expect(speechRecognitionConstructor(undefined)).toBeNull();
  });

  it.each([
    [results('Мама пришла', '', ' с сыном '), 'Мама пришла  с сыном'],
    [results('', ''), ''],
    [{ results: [[{ transcript: 'a' }], [], [{}]] }, 'a'],
    [{}, ''],
  ])('joins the transcripts of %j', (event, text) => {
    expect(transcriptOf(event)).toBe(text);
  });

  it('recognises one utterance in Russian and passes its text', () => {
    const { d, made, texts } = setup();
    d.start();
    const r = made[0];
    expect([r.lang, r.continuous, r.interimResults]).toEqual(['ru-RU', false, false]);
    r.onstart();
    expect(d.state.listening).toBe(true);
    r.onresult(results('Жалоба на тревогу'));
    r.onend();
    expect(texts).toEqual(['Жалоба на тревогу']);
    expect(d.state).toEqual({ listening: false, error: null });
  });

  it('passes nothing for empty transcripts', () => {
    const { d, made, texts } = setup();
    d.start();
    made[0].onresult(results('', ''));
    expect(texts).toEqual([]);
  });

  it('stops on a second press without passing any text', () => {
    const { d, made, texts } = setup();
    d.start();
    made[0].onstart();
    d.start();
    expect(made).toHaveLength(1);
    expect(made[0].stopped).toBe(true);
    made[0].onresult(results('поздно'));
    expect(texts).toEqual([]);
    expect(d.state.listening).toBe(false);
  });

  it('shows a recognition error (a refused microphone too) until the next press', () => {
    const { d, made } = setup();
    d.start();
    made[0].onstart();
    made[0].onerror({ error: 'not-allowed' });
    expect(d.state).toEqual({ listening: false, error: DICTATION_TEXTS.recognition });
    d.start();
    expect(d.state.error).toBeNull();
  });

  it('says when the microphone cannot start', () => {
    const { d } = setup({ failStart: true });
    d.start();
    expect(d.state).toEqual({ listening: false, error: DICTATION_TEXTS.start });
  });

  it('says so where the web view has no recognition', () => {
    const d = createDictation({ win: {} });
    d.start();
    expect(d.state.error).toBe('Голосовой ввод не поддерживается в этом браузере.');
  });
});
