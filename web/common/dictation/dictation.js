// Dictation through the web view's speech recognition: one utterance per
// start, in Russian. The controller holds no screen state of its own; it
// reports {listening, error} to its owner after every change.

export const DICTATION_LANG = 'ru-RU';

export const DICTATION_TEXTS = Object.freeze({
  unsupported: 'Голосовой ввод не поддерживается в этом браузере.',
  recognition: 'Не удалось распознать речь. Проверьте микрофон.',
  start: 'Не удалось запустить микрофон.',
});

export function speechRecognitionConstructor(win = globalThis.window) {
  if (!win) return null;
  return win.SpeechRecognition ?? win.webkitSpeechRecognition ?? null;
}

// The first alternative of every result, empty ones dropped, joined by one blank.
export function transcriptOf(event) {
  const parts = [];
  for (const result of Array.from(event?.results ?? [])) {
    const t = result?.[0]?.transcript;
    if (typeof t === 'string' && t !== '') parts.push(t);
  }
  return parts.join(' ').trim();
}

export function createDictation({ onText, onChange, lang = DICTATION_LANG, win } = {}) {
  let state = { listening: false, error: null };
  let running = null;
  const set = (patch) => {
    state = { ...state, ...patch };
    onChange?.(state);
  };

  function stop() {
    const r = running;
    running = null;
    if (r) {
      try {
        r.stop();
      } catch {
        // a recognition that cannot stop has ended already
      }
    }
    set({ listening: false });
  }

  function start() {
    const Recognition = speechRecognitionConstructor(win === undefined ? globalThis.window : win);
    if (!Recognition) {
      set({ error: DICTATION_TEXTS.unsupported });
      return;
    }
    if (running || state.listening) {
      stop();
      return;
    }
    set({ error: null });
    let r = null;
    try {
      r = new Recognition();
      r.lang = lang;
      r.continuous = false;
      r.interimResults = false;
      running = r;
      r.onstart = () => {
        if (running === r) set({ listening: true });
      };
      r.onend = () => {
        if (running !== r) return;
        running = null;
        set({ listening: false });
      };
      r.onerror = () => {
        if (running !== r) return;
        running = null;
        set({ listening: false, error: DICTATION_TEXTS.recognition });
      };
      r.onresult = (event) => {
        if (running !== r) return;
        const text = transcriptOf(event);
        if (text !== '') onText?.(text);
      };
      r.start();
    } catch {
      running = null;
      set({ listening: false, error: DICTATION_TEXTS.start });
    }
  }

  return {
    start,
    stop,
    get state() {
      return state;
    },
  };
}
