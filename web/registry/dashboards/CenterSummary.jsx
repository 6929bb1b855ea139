// The centre's own figures on the manager's dashboard: crisis requests, the
// time-saved placeholder and the AI reception's conversion, with the analyst box.
import React from 'react';
import { uiText } from '../../common/edition.js';
import { RED, TEAL, centerInsight, conversionText, exampleLabel } from './managerDashboard.js';
import { AnalystBox } from './blocks.jsx';

export default function CenterSummary({ record, funnel, name, territorial }) {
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
