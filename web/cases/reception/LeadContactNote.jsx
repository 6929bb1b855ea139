// The contact of the website lead a client's card was made from, shown for
// reaching the client; it is no field of the card and goes nowhere.
import React from 'react';
import { uiText } from '../../common/edition.js';
import { leadContact } from './intakeDraft.js';

export default function LeadContactNote({ mark }) {
  const contact = leadContact(mark);
  if (contact === '') return null;
  return (
    <p className="lead-contact-note">
      <span className="muted">{uiText('Контакт из заявки: ', 'Contact from the request: ')}</span>
      <strong className="lead-contact">{contact}</strong>
      <span className="muted tiny">
        {uiText(
          ' — только для связи с клиентом; в поля карточки и в запросы к ИИ не попадает.',
          ' — for reaching the client only; it is not copied into the card fields or AI requests.',
        )}
      </span>
    </p>
  );
}
