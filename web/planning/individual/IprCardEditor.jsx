// The card of an individual plan, tab by tab: the personal file with the
// risk-sphere checklist, the planned support actions, the result of the
// support. The editor keeps no copy of the card: it draws the card it is given
// and reports every edit as a new card; the screen stores it on "Save IEP".
import React, { useId, useReducer } from 'react';
import { TabPanel, Tabs } from '../../common/Tabs.jsx';
import AiSectionPanel from '../../common/cases/aipanel/AiSectionPanel.jsx';
import IprConclusions from './IprConclusions.jsx';
import { CardField, RiskPill, Section, TracesStrip } from './IprCardParts.jsx';
import IprSupportActions from './IprSupportActions.jsx';
import {
  DEMOGRAPHIC_FIELDS,
  applyFillAnswer,
  applyPlanAnswer,
  applyReportAnswer,
  buildIprCardContext,
  cardPeople,
  markRisk,
  riskCounts,
  setCardField,
  sphereMarks,
} from './iprCard.js';
import { cardEditorReducer, initialCardEditorState } from './iprScreenModel.js';
import { RISK_SPHERES } from './riskSpheres.js';

const TABS = [
  ['profile', '🗂 Personal File'],
  ['actions', '🤝 Social Support'],
  ['reports', '📊 Reports & Summary'],
];

const memberOf = (card, key) => (card?.[key] && typeof card[key] === 'object' ? card[key] : {});

export default function IprCardEditor({ data, onChange, disabled = false, caseVisits = [], caseArtifacts = {}, terminalUserId, sanitizeOutgoing }) {
  const card = data ?? {};
  const [{ tab, open }, dispatch] = useReducer(cardEditorReducer, undefined, initialCardEditorState);
  const setTab = (next) => dispatch({ type: 'tab', tab: next });
  const tabsId = useId();
  const toggle = (id) => dispatch({ type: 'toggle', id });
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
      ownPeople={cardPeople(card)}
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
          <IprSupportActions card={card} disabled={disabled} onChange={onChange} />
        </TabPanel>
      ) : null}

      {tab === 'reports' ? (
        <TabPanel tabsId={tabsId} selected={tab} className="ipr-tab">
          {panel('report', 'Создать отчет (ИИ)', (text, segments) => applyReportAnswer(card, text, segments))}
          <IprConclusions card={card} conclusions={conclusions} offense={offense} disabled={disabled} open={open} onToggle={toggle} onChange={onChange} />
        </TabPanel>
      ) : null}
    </div>
  );
}
