// The professor's voice over the web view's speech synthesis. Replies are
// spoken without their Markdown; where the web view has no speech synthesis
// nothing is spoken and isSupported says so.

// The text as it is spoken: no "*", "_", "#", backticks or "~", and every
// Markdown link, label included, removed.
export function spokenText(text) {
  return String(text ?? '')
    .replace(/\[[^\]]*?\]\([^)]*?\)/g, '')
    .replace(/[*_#`~]/g, '')
    .trim();
}

// The first voice whose language starts with the primary subtag of lang.
export function chooseVoice(voices, lang) {
  const primary = String(lang ?? '')
    .split('-')[0]
    .toLowerCase();
  if (primary === '') return null;
  return (
    Array.from(voices ?? []).find((v) =>
      String(v?.lang ?? '')
        .toLowerCase()
        .startsWith(primary),
    ) ?? null
  );
}

export function speechSynthesisOf(win = globalThis.window) {
  const synth = win?.speechSynthesis;
  const Utterance = win?.SpeechSynthesisUtterance;
  return synth && typeof synth.speak === 'function' && typeof Utterance === 'function' ? { synth, Utterance } : null;
}

// onSpeaking(true) when an utterance starts, onSpeaking(false) when it ends,
// fails or is stopped.
export function createProfessorSpeech(onSpeaking, win) {
  const engine = speechSynthesisOf(win === undefined ? globalThis.window : win);
  let current = null;
  const report = (on) => onSpeaking?.(on);

  function speak(text, lang = 'ru-RU') {
    if (!engine) {
      report(false);
      return false;
    }
    engine.synth.cancel();
    const spoken = spokenText(text);
    if (spoken === '') {
      report(false);
      return false;
    }
    const utterance = new engine.Utterance(spoken);
    utterance.lang = lang;
    const voice = chooseVoice(engine.synth.getVoices?.() ?? [], lang);
    if (voice) utterance.voice = voice;
    utterance.onstart = () => report(true);
    utterance.onend = () => report(false);
    utterance.onerror = () => report(false);
    current = utterance;
    engine.synth.speak(utterance);
    return true;
  }

  function stop() {
    if (engine) engine.synth.cancel();
    report(false);
  }

  return {
    isSupported: engine !== null,
    speak,
    stop,
    get current() {
      return current;
    },
  };
}
