// The fixed texts of the IPR screen: the introduction above the person
// choice and the note above an opened plan.
import React from 'react';

export function Introduction() {
  return (
    <section className="card ipr-intro">
      <h2>IEP — Individualized Education Program</h2>
      <p className="muted">
        An IEP is maintained only for records in the <strong>Registry</strong> (PII and personal file data).{' '}
      </p>
    </section>
  );
}

export function InfoCard() {
  return (
    <section className="card ipr-info">
      <h3>📌 Индивидуальный профилактический маршрут (ИПР / IEP)</h3>
      <p>
        Маршрут — основной инструмент психолого-педагогического сопровождения детей группы риска. Он строится на принципах индивидуальных образовательных
        программ и доказательной профилактики.
      </p>
      <p>
        По выявленным рискам и уязвимостям в сферах жизни ребёнка составляется гибкий план согласованных образовательных, социальных, психологических и
        досуговых мер — без карательных мер.
      </p>
    </section>
  );
}
