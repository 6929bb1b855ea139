// The school's own figures on the manager's dashboard: the safety zone, the
// prevention pyramid, the threat map by month and the analyst box.
import React, { useMemo } from 'react';
import { uiText } from '../../common/edition.js';
import {
  RED,
  TEAL,
  exampleLabel,
  monthShortLabel,
  schoolInsight,
  threatCategories,
  threatCategoryLabel,
  threatCellStyle,
  threatGrid,
} from './managerDashboard.js';
import { AnalystBox } from './blocks.jsx';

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

export default function SchoolSummary({ record, name, months }) {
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
