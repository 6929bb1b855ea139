// The school's load by prevention level on the manager's dashboard.
import React from 'react';
import { uiText } from '../../common/edition.js';
import { TierColumns } from './blocks.jsx';

export default function PreventionLevels({ totals }) {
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
