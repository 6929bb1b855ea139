import React, { useState } from 'react';
import { errorText, invoke } from '../common/invoke.js';
import { researchConsentInput } from './reporting/research.js';

// Consent to the monthly de-identified research contribution.
export default function ResearchContributionSection({ terminalConfig, onTerminalConfigChange }) {
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState(null);
  const enabled = terminalConfig?.research_contribution_enabled === true;

  async function toggle(event) {
    const next = event.target.checked;
    setSaving(true);
    setError(null);
    try {
      const saved = await invoke('terminal_save_config', { input: researchConsentInput(terminalConfig, next) });
      onTerminalConfigChange?.(saved);
    } catch (e) {
      setError(errorText(e));
    } finally {
      setSaving(false);
    }
  }

  return (
    <div className="research-contribution-section">
      <label className="research-contribution-consent">
        <input type="checkbox" checked={enabled} disabled={saving} onChange={toggle} /> Делать обезличенный вклад в
        исследования (раз в месяц)
      </label>
      <p className="muted tiny">
        Последний переданный период: {terminalConfig?.research_contribution_last_period_key || 'ещё не было'}
      </p>
      <ul className="muted tiny research-contribution-privacy">
        <li>Передаются только счётчики работы за прошлый месяц.</li>
        <li>Имена, тексты заметок и записи реестра не покидают компьютер.</li>
      </ul>
      {error ? <p className="error">{error}</p> : null}
    </div>
  );
}
