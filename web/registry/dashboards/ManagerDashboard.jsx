// The manager's dashboard: the organisation's own figures (a centre's
// funnel, or a school's prevention levels, safety zone, pyramid and threat
// map), then the network roll-up and the AI analyst.
import React, { useEffect, useMemo, useState } from 'react';
import { uiText } from '../../common/edition.js';
import { errorText } from '../../common/invoke.js';
import RollupPanel from '../rollup/RollupPanel.jsx';
import ManagerAiAnalyst from './ManagerAiAnalyst.jsx';
import { loadManagerDashboard } from './api.js';
import {
  centerInsight,
  conversionText,
  lastMonths,
  loadLeadFunnel,
  managerSubtitle,
  managerTitle,
  monthShortLabel,
  networkHeading,
  networkText,
  schoolInsight,
  shownOrgName,
  threatCategories,
  threatCategoryLabel,
  threatCellStyle,
  threatGrid,
} from './managerDashboard.js';
import { AnalystBox, LoadState, TierColumns } from './blocks.jsx';
import './dashboards.css';

const RED = '#ef4444';
const TEAL = '#2dd4bf';

const exampleLabel = () => ({
  tag: uiText('ИИ-АНАЛИТИК', 'AI-ANALYST'),
  label: uiText('Пример', 'Example'),
  disabledHint: uiText('Пример текста: рекомендации не рассчитаны по данным.', 'Example text: the recommendations are not computed from data.'),
});

function CenterSummary({ record, funnel, name, territorial }) {
  const crisis = Number(record.totals?.crisis_requests ?? 0);
  const f = funnel ?? { total: 0, open: 0, converted: 0 };
  return (
    <section className="card dashboard-section manager-center">
      <h3>
        {territorial ? uiText('Сводка сети: ', 'Network summary: ') : uiText('Сводка центра: ', 'Center summary: ')}
        {name}
      </h3>
      <p className="muted">{uiText('Операционный ИИ-мониторинг в реальном времени', 'Real-time AI operational monitoring')}</p>
      <span className="dashboard-badge">{uiText('Режим: Безопасный (ПДн скрыты)', 'Mode: Secure (PII hidden)')}</span>
      <div className="dashboard-indicators">
        <div className="dashboard-indicator">
          <h4>{uiText('Безопасность и Кризисы', 'Security and Crises')}</h4>
          <div className="dashboard-indicator-figure" style={{ color: crisis > 0 ? RED : TEAL }}>
            {crisis} {uiText('активных угроз', 'active threats')}
          </div>
          <p className="muted tiny">
            {crisis > 0
              ? uiText('Внимание: зафиксированы кризисные обращения. Проверьте Hot-Route.', 'Warning: crisis requests recorded. Check Hot-Route.')
              : uiText('Авто-маршрутизация Hot-Route работает в штатном режиме.', 'Hot-Route auto-routing is operating normally.')}
          </p>
        </div>
        <div className="dashboard-indicator">
          <h4>{uiText('Сэкономлено времени', 'Time saved')}</h4>
          <div className="dashboard-indicator-figure">—</div>
          <p className="muted tiny">
            {uiText(
              'Терминал не измеряет сэкономленное время: оценка по числу заявок была бы выдумкой.',
              'The terminal does not measure time saved: an estimate from the number of leads would be made up.',
            )}
          </p>
        </div>
        <div className="dashboard-indicator">
          <h4>{uiText('Конверсия ИИ-приёмной', 'AI reception conversion')}</h4>
          <div className="dashboard-indicator-figure" data-figure="conversion">
            {conversionText(f)}
          </div>
          <p className="muted tiny">
            {uiText('Посетителей сайта успешно проходят скрининг и записываются (', 'Site visitors successfully pass screening and book (')}
            {f.converted} {uiText('из', 'of')} {f.total}).
          </p>
        </div>
      </div>
      <AnalystBox
        heading={uiText('Сводный инсайт по центру:', 'Summary insight for the center:')}
        paragraph={centerInsight(record, f)}
        example={exampleLabel()}
        buttons={[uiText('Подготовить рекомендации', 'Prepare recommendations'), uiText('Сформировать отчет директору', 'Generate director report')]}
      />
    </section>
  );
}

function PreventionLevels({ totals }) {
  const t = totals ?? {};
  const crisis = Number(t.crisis_requests ?? 0);
  const columns = [
    {
      heading: uiText('Универсальная', 'Universal'),
      sub: uiText('Профилактика для всех', 'Prevention for all'),
      rows: [
        { key: 'open', label: uiText('Открытые заявки', 'Open requests'), count: t.open_requests ?? 0 },
        { key: 'programs', label: uiText('Программы среды (год)', 'Environment programs (year)'), count: t.organization_programs_year ?? 0 },
      ],
    },
    {
      heading: uiText('Селективная', 'Selective'),
      sub: uiText('Группы риска', 'Risk groups'),
      rows: [{ key: 'groups', label: uiText('Групповые занятия (год)', 'Group sessions (year)'), count: t.group_sessions_year ?? 0 }],
    },
    {
      heading: uiText('Индикативная', 'Indicative'),
      sub: uiText('Кризис и сопровождение', 'Crisis and support'),
      rows: [
        { key: 'active', label: uiText('Активные дела', 'Active cases'), count: t.active_cases ?? 0 },
        { key: 'crisis', label: uiText('Кризисные заявки', 'Crisis requests'), count: crisis, alert: crisis > 0 },
      ],
    },
  ];
  return (
    <section className="card dashboard-section">
      <h3>{uiText('Уровни профилактики (MTSS / UNICEF)', 'Prevention levels (MTSS / UNICEF)')}</h3>
      <p className="muted">
        {uiText(
          'Распределение нагрузки организации по международным стандартам профилактической работы. Нагрузка по подключённым психологам — в rollup.',
          'Organization load distribution according to international prevention standards. Load by connected psychologists is in the rollup.',
        )}
      </p>
      <TierColumns columns={columns} />
    </section>
  );
}

function ThreatMap({ grid, months }) {
  const categories = threatCategories(grid);
  if (categories.length === 0) return null;
  return (
    <div className="dashboard-section">
      <h4>{uiText('Топография стресса (Карта угроз)', 'Stress topography (Threat map)')}</h4>
      <p className="muted tiny">
        {uiText(
          'Агрегированный срез проблемных зон по PIE-осям. Цвет ячейки — интенсивность проблемы по месяцам.',
          'Aggregated slice of problem areas by PIE axes. Cell color indicates problem intensity by month.',
        )}
      </p>
      <table className="dashboard-threats">
        <thead>
          <tr>
            <th>{uiText('Категория (PIE)', 'Category (PIE)')}</th>
            {months.map((m) => (
              <th key={m}>{monthShortLabel(m)}</th>
            ))}
          </tr>
        </thead>
        <tbody>
          {categories.map((c) => (
            <tr key={c}>
              <th scope="row">{threatCategoryLabel(c)}</th>
              {months.map((m) => {
                const cell = grid[c][m];
                const style = threatCellStyle(cell);
                if (!style) {
                  return (
                    <td key={m} className="muted">
                      —
                    </td>
                  );
                }
                return (
                  <td key={m} style={style} title={`${uiText('Событий: ', 'Events: ')}${cell.incidents}${uiText(', тяжёлых: ', ', severe: ')}${cell.severe}`}>
                    <strong>{cell.incidents}</strong>
                    {cell.severe > 0 ? <small> +{cell.severe}</small> : null}
                  </td>
                );
              })}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

function SchoolSummary({ record, name, months }) {
  const t = record.totals ?? {};
  const crisis = Number(t.crisis_requests ?? 0);
  const grid = useMemo(() => threatGrid(record.threats, months), [record, months]);
  const bands = [
    [
      uiText('Tier 1 (Универсальный)', 'Tier 1 (Universal)'),
      uiText('Массовый охват профилактикой (Программы среды + Группы)', 'Mass prevention coverage (Environment programs + Groups)'),
      Number(t.organization_programs_year ?? 0) + Number(t.group_sessions_year ?? 0),
      uiText('мероприятий', 'events'),
    ],
    [
      uiText('Tier 2 (Целевой)', 'Tier 2 (Targeted)'),
      uiText('Группы риска (Активные дела в работе специалиста)', "Risk groups (Active cases in specialist's work)"),
      Number(t.active_cases ?? 0),
      uiText('кейсов', 'cases'),
    ],
    [
      uiText('Tier 3 (Интенсивный)', 'Tier 3 (Intensive)'),
      uiText('Острые кризисы (Hot-Route)', 'Acute crises (Hot-Route)'),
      crisis,
      uiText('сигналов', 'signals'),
    ],
  ];
  return (
    <section className="card dashboard-section manager-school">
      <h3>
        {uiText('Сводка школы: ', 'School summary: ')}
        {name}
      </h3>
      <p className="muted">
        {uiText('Радар благополучия и безопасности (Учебный год ', 'Well-being and safety radar (School year ')}
        {record.school_year})
      </p>
      <span className="dashboard-badge">{uiText('Стандарт FERPA / ФЗ-152 (Без ФИО)', 'FERPA / FZ-152 standard (Without PII)')}</span>
      <div className="dashboard-section">
        <h4>{uiText('Зона безопасности (Критические риски)', 'Safety zone (Critical risks)')}</h4>
        <div className="dashboard-indicator-figure" style={{ color: crisis > 0 ? RED : TEAL }}>
          {crisis} {uiText('активных Hot-Route сигналов', 'active Hot-Route signals')}
        </div>
        {crisis > 0 ? (
          <>
            <span className="dashboard-badge">{uiText('Требует внимания!', 'Requires attention!')}</span>
            <p>
              {uiText('Зафиксировано ', 'Recorded ')}
              {crisis}
              {uiText(
                ' кризисных инцидентов (буллинг/насилие). Сигналы переданы специалисту, статус: в работе.',
                ' crisis incidents (bullying/violence). Signals transmitted to specialist, status: in progress.',
              )}
            </p>
          </>
        ) : (
          <p>{uiText('Критических инцидентов не зафиксировано. Школьный климат стабилен.', 'No critical incidents recorded. School climate is stable.')}</p>
        )}
      </div>
      <div className="dashboard-section">
        <h4>{uiText('Пирамида профилактики (MTSS)', 'Prevention pyramid (MTSS)')}</h4>
        <p className="muted tiny">
          {uiText(
            'Многоуровневая система поддержки CASEL. Как работает фильтр школьной психологической службы:',
            'Multi-tiered system of supports CASEL. How the school psychological service filter works:',
          )}
        </p>
        <div className="dashboard-pyramid">
          {bands.map(([label, description, figure, unit], i) => (
            <div key={label} className={`dashboard-band dashboard-band--${i + 1}`}>
              <strong>{label}</strong> — {description}: <strong>{figure}</strong> {unit}
            </div>
          ))}
        </div>
      </div>
      <ThreatMap grid={grid} months={months} />
      <AnalystBox
        heading={uiText('Резюме и Отчетность:', 'Summary and Reporting:')}
        paragraph={schoolInsight(record)}
        example={exampleLabel()}
        buttons={[
          uiText('Сгенерировать отчет (Word/PDF)', 'Generate report (Word/PDF)'),
          uiText('Рекомендации педсовету', "Recommendations for the teachers' council"),
        ]}
      />
    </section>
  );
}

export default function ManagerDashboardScreen({ terminalUserId, orgDisplayName, territorial = false, commercial = false }) {
  const [dashboard, setDashboard] = useState(null);
  const [funnel, setFunnel] = useState(null);
  const [error, setError] = useState(null);
  const [loading, setLoading] = useState(true);
  const months = useMemo(() => lastMonths(6), []);

  useEffect(() => {
    let alive = true;
    setLoading(true);
    Promise.all([loadManagerDashboard(), commercial ? loadLeadFunnel() : Promise.resolve(null)]).then(
      ([record, f]) => {
        if (!alive) return;
        setDashboard(record);
        setFunnel(f);
        setError(null);
        setLoading(false);
      },
      (e) => {
        if (!alive) return;
        setDashboard(null);
        setError(errorText(e));
        setLoading(false);
      },
    );
    return () => {
      alive = false;
    };
  }, [commercial]);

  const name = shownOrgName(dashboard, orgDisplayName);
  const record = loading ? null : dashboard;
  return (
    <div className="workspace-panel-stack manager-dashboard">
      <section className="card workspace-panel">
        <h2>{managerTitle({ commercial, territorial })}</h2>
        <p className="muted">{managerSubtitle({ record, orgDisplayName, commercial, territorial })}</p>
      </section>
      <LoadState loading={loading} loadingText={uiText('Загружаем сводку организации…', 'Loading organization summary...')} error={error} />
      {record && commercial ? <CenterSummary record={record} funnel={funnel} name={name} territorial={territorial} /> : null}
      {record && !commercial ? (
        <>
          <PreventionLevels totals={record.totals} />
          <SchoolSummary record={record} name={name} months={months} />
        </>
      ) : null}
      <section className="card dashboard-section manager-network">
        <h3>{networkHeading({ commercial, territorial })}</h3>
        <p className="muted">{networkText({ commercial, territorial })}</p>
        <RollupPanel terminalUserId={terminalUserId} territorial={territorial} commercial={commercial} />
      </section>
      <ManagerAiAnalyst terminalUserId={terminalUserId} />
    </div>
  );
}
