// The card of an individual plan, tab by tab: the personal file with the
// risk-sphere checklist, the planned support actions, the result of the
// support. The editor keeps no copy of the card: it draws the card it is given
// and reports every edit as a new card; the screen stores it on "Save IEP".
import React, { useId, useState } from 'react';
import { TabPanel, Tabs } from '../../common/Tabs.jsx';
import AiSectionPanel from '../../common/cases/aipanel/AiSectionPanel.jsx';
import { appendDictated } from '../../common/cases/context/caseContext.js';
import { DictationButton } from '../../common/dictation/DictationButton.jsx';
import {
  ACTION_COLUMNS,
  CLOSE_REASON_OPTIONS,
  CONCLUSION_LABELS,
  CONCLUSION_STATUS_OPTIONS,
  DEMOGRAPHIC_FIELDS,
  OFFENSE_FIELDS,
  RISK_LEVEL_TEXT,
  SOP_LABEL,
  addAction,
  applyFillAnswer,
  applyPlanAnswer,
  applyReportAnswer,
  buildIprCardContext,
  cardActions,
  expertBadges,
  markRisk,
  removeAction,
  riskCounts,
  setCardField,
  setMonthsExtension,
  sphereMarks,
  updateAction,
  visitBadges,
} from './iprCard.js';
import { RISK_SPHERES } from './riskSpheres.js';
import { SUPPORT_ACTION_CATEGORIES } from './supportActions.js';

const TABS = [
  ['profile', '🗂 Personal File'],
  ['actions', '🤝 Social Support'],
  ['reports', '📊 Reports & Summary'],
];

const QUICK_PICK = '-- Быстрый выбор действия --';

const memberOf = (card, key) => (card?.[key] && typeof card[key] === 'object' ? card[key] : {});

function Section({ id, title, badge, open, onToggle, children }) {
  return (
    <section className={open ? 'ipr-section open' : 'ipr-section'}>
      <button type="button" className="ipr-section-head" aria-expanded={open} onClick={() => onToggle(id)}>
        <span>
          {open ? '▾' : '▸'} {title}
        </span>
        {badge}
      </button>
      {open ? <div className="ipr-section-body">{children}</div> : null}
    </section>
  );
}

function CardField({ field, value, disabled, onChange }) {
  const common = { value: value ?? '', disabled, placeholder: field.placeholder, onChange: (e) => onChange(e.target.value) };
  let control;
  if (field.kind === 'select') {
    control = (
      <select value={value ?? ''} disabled={disabled} onChange={(e) => onChange(e.target.value)}>
        {field.options.map((o) => (
          <option key={o.value} value={o.value}>
            {o.label}
          </option>
        ))}
      </select>
    );
  } else if (field.kind === 'lines') {
    control = <textarea rows={2} {...common} />;
  } else {
    control = <input type={field.kind === 'date' ? 'date' : 'text'} {...common} />;
  }
  return (
    <label className="field ipr-field">
      <span>{field.label}</span>
      {control}
    </label>
  );
}

function TracesStrip({ visits, artifacts }) {
  const sessions = visitBadges(visits);
  return (
    <div className="ipr-traces">
      <span className="muted">Linked case traces:</span>
      {sessions.length === 0 ? <span className="muted">No consultations.</span> : null}
      {sessions.map((b) => (
        <span key={b.key} className="ipr-badge">
          {b.label}
        </span>
      ))}
      {expertBadges(artifacts).map((b) => (
        <span key={b.id} className="ipr-badge expert" title={b.title}>
          {b.label}
        </span>
      ))}
    </div>
  );
}

function RiskPill({ index, level }) {
  return (
    <span className="ipr-risk-index">
      Cumulative Risk Index:{' '}
      <span className={`ipr-pill risk-${level}`}>
        {index} {RISK_LEVEL_TEXT[level]}
      </span>
    </span>
  );
}

function ActionsTable({ actions, disabled, onEdit, onRemove }) {
  return (
    <table className="ipr-actions-table">
      <thead>
        <tr>
          {ACTION_COLUMNS.map((c) => (
            <th key={c.key}>{c.label}</th>
          ))}
          <th aria-label="" />
        </tr>
      </thead>
      <tbody>
        {actions.map((a) => (
          <tr key={a.id}>
            {ACTION_COLUMNS.map((c) => (
              <td key={c.key}>
                <input
                  type={c.kind === 'date' ? 'date' : 'text'}
                  aria-label={c.label}
                  value={a[c.key] ?? ''}
                  placeholder={c.placeholder}
                  disabled={disabled}
                  onChange={(e) => onEdit(a.id, c.key, e.target.value)}
                />
              </td>
            ))}
            <td>
              <button type="button" className="btn-ghost" aria-label="✕" disabled={disabled} onClick={() => onRemove(a.id)}>
                ✕
              </button>
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export default function IprCardEditor({ data, onChange, disabled = false, caseVisits = [], caseArtifacts = {}, terminalUserId, sanitizeOutgoing }) {
  const card = data ?? {};
  const [tab, setTab] = useState('profile');
  const tabsId = useId();
  const [open, setOpen] = useState({ demographics: true });
  const toggle = (id) => setOpen((o) => ({ ...o, [id]: !o[id] }));
  const { counts, index, level } = riskCounts(card);
  const context = buildIprCardContext(card);
  const demographics = memberOf(card, 'demographics');
  const offense = memberOf(card, 'offense');
  const conclusions = memberOf(card, 'conclusions');
  const set = (memberKey, key) => (value) => onChange(setCardField(card, memberKey, key, value));

  const panel = (mode, label, apply) => (
    <AiSectionPanel
      terminalUserId={terminalUserId}
      category="ipr"
      documentContext={context}
      sanitizeOutgoing={sanitizeOutgoing}
      showPlanButton={mode === 'plan'}
      planButtonLabel={mode === 'plan' ? label : undefined}
      showFillCardButton={mode === 'fill'}
      fillCardButtonLabel={mode === 'fill' ? label : undefined}
      showReportButton={mode === 'report'}
      reportButtonLabel={mode === 'report' ? label : undefined}
      onApplyResult={(stage, text, segments) => onChange(apply(text, segments))}
    />
  );

  return (
    <div className="ipr-card-editor">
      <TracesStrip visits={caseVisits} artifacts={caseArtifacts} />
      <div className="ipr-tabs">
        <Tabs
          id={tabsId}
          className="ipr-tab-row"
          label="Разделы карты"
          items={TABS.map(([id, label]) => ({ id, label }))}
          selected={tab}
          onSelect={setTab}
          tabClassName={(_, active) => (active ? 'primary' : 'secondary')}
        />
        <RiskPill index={index} level={level} />
      </div>

      {tab === 'profile' ? (
        <TabPanel tabsId={tabsId} selected={tab} className="ipr-tab">
          <Section id="demographics" title="1.1. Social Demographics" open={open.demographics === true} onToggle={toggle}>
            <div className="ipr-fields">
              {DEMOGRAPHIC_FIELDS.map((f) => (
                <CardField key={f.key} field={f} value={demographics[f.key]} disabled={disabled} onChange={set('demographics', f.key)} />
              ))}
            </div>
          </Section>
          {panel('fill', 'Заполнить поля Личного дела (ИИ)', (_text, segments) => applyFillAnswer(card, segments))}
          <h3>Сферы рисков и факторы уязвимости</h3>
          {RISK_SPHERES.map((sphere, i) => {
            const marks = sphereMarks(card, sphere.id);
            const count = counts[i].count;
            return (
              <Section
                key={sphere.id}
                id={sphere.id}
                title={sphere.title}
                open={open[sphere.id] === true}
                onToggle={toggle}
                badge={<span className={count > 0 ? 'ipr-pill risk-high' : 'ipr-pill muted'}>Risk factors: {count}</span>}
              >
                <ul className="ipr-checklist">
                  {sphere.items.map((item) => {
                    const on = marks.includes(item.key);
                    return (
                      <li key={item.key}>
                        <label className={on ? 'ipr-check marked' : 'ipr-check'}>
                          <input
                            type="checkbox"
                            checked={on}
                            disabled={disabled}
                            onChange={(e) => onChange(markRisk(card, sphere.id, item.key, e.target.checked))}
                          />
                          {item.label}
                        </label>
                      </li>
                    );
                  })}
                </ul>
              </Section>
            );
          })}
        </TabPanel>
      ) : null}

      {tab === 'actions' ? (
        <TabPanel tabsId={tabsId} selected={tab} className="ipr-tab">
          {panel('plan', 'Создать план сопровождения (ИИ)', (_text, segments) => applyPlanAnswer(card, segments))}
          <p className="muted">Трудовые действия и мероприятия по направлениям работы. Нажмите «＋ Добавить» в соответствующей категории.</p>
          {SUPPORT_ACTION_CATEGORIES.map((cat) => {
            const actions = cardActions(card).filter((a) => a?.category === cat.id);
            return (
              <section key={cat.id} className="card ipr-category">
                <div className="ipr-category-head">
                  <h4>{cat.title}</h4>
                  <div className="ipr-category-controls">
                    <select
                      aria-label={`${cat.title}: быстрый выбор`}
                      value=""
                      disabled={disabled}
                      onChange={(e) => {
                        if (e.target.value !== '') onChange(addAction(card, cat.id, e.target.value));
                      }}
                    >
                      <option value="">{QUICK_PICK}</option>
                      {cat.actions.map((name) => (
                        <option key={name} value={name}>
                          {name}
                        </option>
                      ))}
                    </select>
                    <button type="button" className="secondary" disabled={disabled} onClick={() => onChange(addAction(card, cat.id))}>
                      ＋ Своё действие
                    </button>
                  </div>
                </div>
                {actions.length === 0 ? (
                  <p className="muted">Мероприятия не запланированы.</p>
                ) : (
                  <ActionsTable
                    actions={actions}
                    disabled={disabled}
                    onEdit={(id, key, value) => onChange(updateAction(card, id, key, value))}
                    onRemove={(id) => onChange(removeAction(card, id))}
                  />
                )}
              </section>
            );
          })}
        </TabPanel>
      ) : null}

      {tab === 'reports' ? (
        <TabPanel tabsId={tabsId} selected={tab} className="ipr-tab">
          {panel('report', 'Создать отчет (ИИ)', (text, segments) => applyReportAnswer(card, text, segments))}
          <section className="card ipr-conclusions">
            <h4>Результат социального сопровождения (Форма № 3)</h4>
            <CardField
              field={{ kind: 'select', label: CONCLUSION_LABELS.status, options: CONCLUSION_STATUS_OPTIONS }}
              value={conclusions.status}
              disabled={disabled}
              onChange={set('conclusions', 'status')}
            />
            {conclusions.status === 'extended' ? (
              <label className="field ipr-field">
                <span>{CONCLUSION_LABELS.monthsExtension}</span>
                <input
                  type="number"
                  min={1}
                  value={conclusions.monthsExtension ?? ''}
                  disabled={disabled}
                  onChange={(e) => onChange(setMonthsExtension(card, e.target.value))}
                />
              </label>
            ) : null}
            {conclusions.status === 'cancelled_other' ? (
              <CardField
                field={{ kind: 'select', label: CONCLUSION_LABELS.closeReason, options: CLOSE_REASON_OPTIONS }}
                value={conclusions.closeReason}
                disabled={disabled}
                onChange={set('conclusions', 'closeReason')}
              />
            ) : null}
            <Section id="offense" title="1.2. Оценка правонарушения / проблемы (статьи АУ и УК, учеты)" open={open.offense === true} onToggle={toggle}>
              <div className="ipr-fields">
                {OFFENSE_FIELDS.map((f) => (
                  <CardField key={f.key} field={f} value={offense[f.key]} disabled={disabled} onChange={set('offense', f.key)} />
                ))}
                <div className="ipr-sop">
                  <label className="ipr-check">
                    <input
                      type="checkbox"
                      checked={offense.isSop === true}
                      disabled={disabled}
                      onChange={(e) => onChange(setCardField(card, 'offense', 'isSop', e.target.checked))}
                    />
                    {SOP_LABEL}
                  </label>
                  {offense.isSop === true ? (
                    <span className="ipr-sop-dates">
                      <input
                        type="date"
                        aria-label="Дата постановки"
                        placeholder="Дата постановки"
                        value={offense.sopDateStart ?? ''}
                        disabled={disabled}
                        onChange={(e) => onChange(setCardField(card, 'offense', 'sopDateStart', e.target.value))}
                      />
                      {' — '}
                      <input
                        type="date"
                        aria-label="Дата снятия"
                        placeholder="Дата снятия"
                        value={offense.sopDateEnd ?? ''}
                        disabled={disabled}
                        onChange={(e) => onChange(setCardField(card, 'offense', 'sopDateEnd', e.target.value))}
                      />
                    </span>
                  ) : null}
                </div>
              </div>
            </Section>
            <label className="field ipr-field">
              <span>{CONCLUSION_LABELS.notes}</span>
              <textarea
                rows={4}
                value={conclusions.notes ?? ''}
                disabled={disabled}
                placeholder="Краткое описание динамики, реализованных мероприятий и итоговых эффектов реабилитации..."
                onChange={(e) => onChange(setCardField(card, 'conclusions', 'notes', e.target.value))}
              />
            </label>
            <DictationButton
              disabled={disabled}
              onText={(dictated) => {
                const next = appendDictated(conclusions.notes ?? '', dictated);
                if (next !== (conclusions.notes ?? '')) onChange(setCardField(card, 'conclusions', 'notes', next));
              }}
            />
          </section>
        </TabPanel>
      ) : null}
    </div>
  );
}
