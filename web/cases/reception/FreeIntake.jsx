// The free-text fields of a journal record (every record outside the
// structured card of a commercial centre).
import React from 'react';
import { uiText } from '../../common/edition.js';
import { INTAKE_FIELD_LABELS } from './intakeDraft.js';

const FREE_FIELDS = [
  ['requestSource', 'Кто обратился, по чьей инициативе, что привело к встрече.', 'Who contacted, whose initiative, what led to the meeting.'],
  ['presentingProblem', 'Что обсуждалось, что изменилось с прошлого контакта.', 'What was discussed, what changed since last contact.'],
  ['familyContext', 'Состав семьи, значимые взрослые, напряжения, ресурсы.', 'Family members, significant adults, tensions, resources.'],
  ['schoolContext', 'Класс, учителя, сверстники, цифровая среда, кружки.', 'Grade, teachers, peers, digital environment, clubs.'],
  ['strengths', 'Что уже помогает, на кого можно опереться.', 'What already helps, who can be relied upon.'],
  ['riskNotes', 'Самоповреждение, насилие, зависимости, угрозы безопасности, ухудшение.', 'Self-harm, violence, addictions, safety threats, deterioration.'],
  ['goals', 'Что делаем дальше, кому что поручено, когда следующий контакт.', 'What we do next, who is assigned to what, when next contact is.'],
];

export default function FreeIntake({ draft, edit, locked }) {
  return (
    <div className="intake-free grid-2">
      {FREE_FIELDS.map(([key, ru, en]) => (
        <label key={key} className={`field${key === 'goals' ? ' full' : ''}`}>
          <span>{INTAKE_FIELD_LABELS[key]}</span>
          <textarea rows={4} value={draft[key] ?? ''} placeholder={uiText(ru, en)} disabled={locked} onChange={(e) => edit(key, e.target.value)} />
        </label>
      ))}
    </div>
  );
}
