// The warning before a registry card is deleted with everything linked to it:
// a modal window that opens on "Отмена" and closes on Escape (except while
// the deletion runs), the focus going back to the button that opened it.
import React, { useId } from 'react';
import { Dialog } from '../../common/Dialog.jsx';
import { uiText } from '../../common/edition.js';

export default function RegistryDeleteConfirm({ name, busy, onConfirm, onCancel }) {
  const who = name.trim() !== '' ? name : uiText('этого человека', 'this person');
  const headingId = useId();
  return (
    <Dialog className="registry-delete-confirm" role="alertdialog" labelledBy={headingId} onClose={() => (busy ? undefined : onCancel())}>
      <h4 id={headingId}>{uiText('⚠️ Внимание! Полное удаление карточки', '⚠️ Warning! Full card deletion')}</h4>
      <p>
        {uiText(
          `Вы собираетесь безвозвратно удалить карточку ${who}. При этом из базы данных будут автоматически удалены:`,
          `You are about to permanently delete the card ${who}. The following will be automatically removed from the database:`,
        )}
      </p>
      <ul>
        <li>{uiText('Все протоколы сессий и консультаций, привязанные к этому человеку.', 'All session and consultation protocols linked to this person.')}</li>
        <li>{uiText('Все индивидуальные планы сопровождения (ИПР) и их этапы.', 'All individual support plans (IPR) and their stages.')}</li>
        <li>{uiText('Все записи в журнале нагрузки специалиста по данной карточке.', 'All specialist workload journal entries for this card.')}</li>
        <li>{uiText('Записи ФИО, контактов, адресов и законных представителей.', 'Records of full name, contacts, addresses, and legal representatives.')}</li>
      </ul>
      <p className="error">
        {uiText('Это действие необратимо. Вы уверены, что хотите продолжить?', 'This action is irreversible. Are you sure you want to continue?')}
      </p>
      <div className="registry-form-actions">
        <button type="button" className="danger" disabled={busy} onClick={onConfirm}>
          {busy ? uiText('Удаление…', 'Deleting…') : uiText('Да, удалить всё', 'Yes, delete everything')}
        </button>
        <button type="button" className="secondary" disabled={busy} data-autofocus onClick={onCancel}>
          {uiText('Отмена', 'Cancel')}
        </button>
      </div>
    </Dialog>
  );
}
