// Window events between the screens and the workspace shells.
export const OPEN_FEEDBACK_EVENT = 'terminal:open-feedback';
export const OPEN_CONSULTATION_CASE_EVENT = 'terminal:open-consultation-case';

export function openFeedback() {
  window.dispatchEvent(new CustomEvent(OPEN_FEEDBACK_EVENT));
}

export function subscribeOpenFeedback(handler) {
  const listener = () => handler();
  window.addEventListener(OPEN_FEEDBACK_EVENT, listener);
  return () => window.removeEventListener(OPEN_FEEDBACK_EVENT, listener);
}

export function openConsultationCase(caseId) {
  const id = String(caseId ?? '').trim();
  if (id === '') return;
  window.dispatchEvent(new CustomEvent(OPEN_CONSULTATION_CASE_EVENT, { detail: { caseId: id } }));
}

export function subscribeOpenConsultationCase(handler) {
  const listener = (event) => {
    const id = String(event?.detail?.caseId ?? '').trim();
    if (id !== '') handler(id);
  };
  window.addEventListener(OPEN_CONSULTATION_CASE_EVENT, listener);
  return () => window.removeEventListener(OPEN_CONSULTATION_CASE_EVENT, listener);
}
