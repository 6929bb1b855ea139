// The tools under the journal: the switch between the card and the full
// history, and the neighbouring modules opened on request.
import React, { lazy } from 'react';
import { uiText } from '../../common/edition.js';
import JournalTool from './JournalTool.jsx';

// Each neighbouring module is its own chunk.
const InboxPanel = lazy(() => import('../inbox/InboxPanel.jsx'));
const ConsumerBridgeCard = lazy(() => import('../consumer/ConsumerBridgeCard.jsx'));

export default function ReceptionTools({ primaryOnly, showAll, commercial, onToggleHistory }) {
  return (
    <div className="reception-tools">
      {primaryOnly ? (
        <button type="button" className="linkish" onClick={onToggleHistory}>
          {showAll ? uiText('Только карточка', 'Card only') : uiText('Вся история приёмов', 'Full visit history')}
        </button>
      ) : null}
      <JournalTool title={uiText('Заявки с сайта', 'Website requests')}>
        <InboxPanel commercial={commercial} />
      </JournalTool>
      <JournalTool title={uiText('Мост с пользовательским приложением', 'Consumer app bridge')}>
        <ConsumerBridgeCard />
      </JournalTool>
    </div>
  );
}
