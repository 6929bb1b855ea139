// The specialist's dashboard: the period toggle, six tiles, the attention
// list, the three prevention tiers and the themes of the period.
import React, { useState } from 'react';
import { uiText } from '../../common/edition.js';
import { isCommercial } from '../../common/cases/model/roles.js';
import UpdatesPanel from '../../common/updates/UpdatesPanel.jsx';
import { useCommand } from '../../common/useCommand.jsx';
import { dashboardPeriods, loadDashboardStats } from './specialistStats.js';
import { CountRows, LoadState, TierColumns } from './blocks.jsx';
import './dashboards.css';
import { dashboardStatsKey } from './api.js';

const shown = (v) => (v === null || v === undefined ? '—' : String(v));

function Tiles({ tiles, onNavigate }) {
  return (
    <div className="dashboard-tiles">
      {tiles.map((t) => (
        <button
          key={t.id}
          type="button"
          className={`dashboard-tile${t.value === null ? ' dashboard-tile--missing' : ''}`}
          data-tile={t.id}
          disabled={!t.nav || !onNavigate}
          onClick={() => onNavigate(t.nav)}
        >
          <span className="dashboard-tile-label">{t.label}</span>
          <strong className="dashboard-tile-value">{shown(t.value)}</strong>
          {t.hint ? <span className="muted tiny">{t.hint}</span> : null}
          {t.warning ? <span className="dashboard-tile-warning tiny">{t.warning}</span> : null}
        </button>
      ))}
    </div>
  );
}

function Attention({ items, onNavigate }) {
  if (items.length === 0) return <p className="muted">{uiText('Нет сигналов за выбранный период.', 'No signals for the selected period.')}</p>;
  return (
    <ul className="dashboard-attention">
      {items.map((a) => (
        <li key={a.id}>
          <button type="button" data-attention={a.id} disabled={!a.nav || !onNavigate} onClick={() => onNavigate(a.nav)}>
            <strong>{a.title}</strong>
            <span className="muted tiny">{a.detail}</span>
          </button>
        </li>
      ))}
    </ul>
  );
}

function tierTexts(commercial) {
  return commercial
    ? [
        [uiText('Базовая работа', 'General Work'), uiText('Приемы и скрининги', 'Consultations and screenings')],
        [uiText('Групповая работа', 'Group Work'), uiText('Группы и риск-зоны', 'Groups and risk zones')],
        [uiText('Интенсив и Кризис', 'Intensive and Crisis'), uiText('Сложные кейсы', 'Complex cases')],
      ]
    : [
        [uiText('Универсальная', 'Universal'), uiText('Профилактика для всех', 'Prevention for all')],
        [uiText('Селективная', 'Selective'), uiText('Группы риска', 'Risk groups')],
        [uiText('Индикативная', 'Indicated'), uiText('Кризис и сопровождение', 'Crisis and support')],
      ];
}

function Sections({ stats, onNavigate }) {
  const { commercial, periodLabel } = stats;
  const empty = uiText('Пока нет данных.', 'No data yet.');
  const texts = tierTexts(commercial);
  const columns = ['primary', 'secondary', 'tertiary'].map((k, i) => ({ rows: stats.mtssTiers[k], heading: texts[i][0], sub: texts[i][1] }));
  return (
    <>
      <section className="card dashboard-section">
        <h3>{uiText('Сводка', 'Dashboard')}</h3>
        <p className="muted">
          {uiText('Локальные счётчики ', 'Local counters ')}
          {periodLabel}
          {uiText('. Нажмите плитку, чтобы перейти в раздел.', '. Click a tile to navigate to the section.')}
        </p>
        <Tiles tiles={stats.tiles} onNavigate={onNavigate} />
      </section>
      <section className="card dashboard-section">
        <h3>{uiText('Требует внимания', 'Requires attention')}</h3>
        <Attention items={stats.attention} onNavigate={onNavigate} />
      </section>
      <section className="card dashboard-section">
        <h3>
          {commercial ? uiText('Направления работы', 'Work directions') : uiText('Уровни профилактики (MTSS / UNICEF)', 'Prevention Tiers (MTSS / UNICEF)')}
        </h3>
        <p className="muted">
          {commercial
            ? uiText('Распределение активности по ключевым направлениям ', 'Distribution of activity by key directions ')
            : uiText('Распределение охвата по уровням профилактической работы ', 'Distribution of coverage by prevention tiers ')}
          {periodLabel}.
        </p>
        <TierColumns columns={columns} empty={empty} />
      </section>
      <details className="card dashboard-section dashboard-themes">
        <summary>
          {uiText('Темы и проблемы', 'Themes and problems')}
          {stats.problems.length > 0 ? ` (${stats.problems.length})` : ''}
        </summary>
        <p className="muted">
          {uiText('Локальный подсчёт тегов консультаций и групп ', 'Local count of consultation and group tags ')}
          {periodLabel}
          {uiText('. Без ФИО.', '. Without names.')}
        </p>
        {stats.problems.length === 0 ? (
          <p className="muted">
            {uiText('Пока нет тем за период — отмечайте их в карточках приёма.', 'No themes for the period yet — mark them in appointment cards.')}
          </p>
        ) : (
          <CountRows rows={stats.problems} />
        )}
      </details>
    </>
  );
}

export default function SpecialistDashboardScreen({ cfg, deepLinkMsg, onNavigate }) {
  const commercial = isCommercial(cfg);
  const [period, setPeriod] = useState('month');
  // The summary of the period chosen now; a failed read shows no summary.
  const summary = useCommand(dashboardStatsKey(period, commercial), () => loadDashboardStats({ period, commercial }));
  const stats = summary.error ? null : summary.data;
  const { error, isLoading: loading } = summary;

  return (
    <div className="workspace-panel-stack specialist-dashboard">
      <section className="card workspace-panel specialist-dashboard-header">
        <h2>{uiText('Дашборд специалиста', 'Specialist Dashboard')}</h2>
        <p className="muted">
          {stats
            ? `${stats.header.specialistName} · ${stats.header.orgName}`
            : uiText('Операционная сводка по показателям терминала.', 'Operational summary of terminal metrics.')}
        </p>
        <div className="dashboard-periods" role="group" aria-label={uiText('Период', 'Period')}>
          {dashboardPeriods.map((p) => (
            <button key={p.id} type="button" className={p.id === period ? 'active' : ''} aria-pressed={p.id === period} onClick={() => setPeriod(p.id)}>
              {p.label}
            </button>
          ))}
        </div>
        {deepLinkMsg ? <p className="muted">{deepLinkMsg}</p> : null}
        <UpdatesPanel />
      </section>
      <LoadState loading={loading} loadingText={uiText('Загружаем сводку…', 'Loading summary...')} error={error} loadingClass="dashboard-loading" />
      {stats && !loading ? <Sections stats={stats} onNavigate={onNavigate} /> : null}
    </div>
  );
}
