// The long-form registry guide: sections, where to keep the recovery key,
// the backup checklist, FAQ and the legal note.
import React, { useMemo, useState } from 'react';
import { uiText } from '../../common/edition.js';
import { buildRegistryGuide, passwordManagerTagLabel } from './guideContent.js';

export function PasswordManagerCard({ entry }) {
  return (
    <article className="registry-guide-pm">
      <a href={entry.url} target="_blank" rel="noopener noreferrer">
        {entry.name}
      </a>
      <div className="registry-guide-tags">
        {entry.tags.map((t) => (
          <span key={t} className="registry-guide-tag">
            {passwordManagerTagLabel(t)}
          </span>
        ))}
      </div>
      <p>{entry.description}</p>
      <p className="tiny">
        <strong>Как сохранить ключ:</strong> {entry.howTo}
      </p>
    </article>
  );
}

function FullGuide({ commercial }) {
  const g = useMemo(() => buildRegistryGuide(commercial), [commercial]);
  const ru = g.edition === 'ru';
  return (
    <div className="registry-guide">
      <header>
        <h3>{g.title}</h3>
        <p className="muted">{g.intro}</p>
      </header>
      {g.sections.map((s) => (
        <details key={s.id} className="registry-guide-section" open={s.id === 'who-needs-this'}>
          <summary>{s.title}</summary>
          {s.paragraphs.map((p) => (
            <p key={p}>{p}</p>
          ))}
          {s.bullets ? (
            <ul>
              {s.bullets.map((b) => (
                <li key={b}>{b}</li>
              ))}
            </ul>
          ) : null}
        </details>
      ))}
      <section>
        <h4>{ru ? 'Куда сохранить ключ (сервисы для России)' : 'Where to store the recovery key'}</h4>
        <p className="tiny">{g.pmIntegratorNote}</p>
        <div className="registry-guide-pm-grid">
          {g.passwordManagers.map((e) => (
            <PasswordManagerCard key={e.id} entry={e} />
          ))}
        </div>
      </section>
      <section>
        <h4>{ru ? 'Пошагово: резервная копия' : 'Backup checklist'}</h4>
        <ol>
          {g.backupSteps.map((s) => (
            <li key={s}>{s}</li>
          ))}
        </ol>
      </section>
      <section>
        <h4>FAQ</h4>
        <dl>
          {g.supportFaq.map(({ q, a }) => (
            <React.Fragment key={q}>
              <dt>{q}</dt>
              <dd>{a}</dd>
            </React.Fragment>
          ))}
        </dl>
      </section>
      <p className="muted tiny">{g.legalNote}</p>
    </div>
  );
}

export default function RegistryGuidePanel({ defaultOpen = false, compact = false, commercial = false }) {
  const [open, setOpen] = useState(defaultOpen);
  if (!compact) return <FullGuide commercial={commercial} />;
  return (
    <div className="registry-guide-compact">
      <button type="button" className="link-button" aria-expanded={open} onClick={() => setOpen((v) => !v)}>
        {open
          ? uiText('Скрыть инструкцию', 'Hide guide')
          : uiText('Подробная инструкция: реестр, резервная копия, менеджеры паролей', 'Full guide: registry, backup, password managers')}
      </button>
      {open ? <FullGuide commercial={commercial} /> : null}
    </div>
  );
}
