// The consultation plan section under a saved commercial card: the AI
// architect panel over the whole case, with the plan saved into the case.
import React from 'react';
import ArchitectSectionPanel from './architect/ArchitectSectionPanel.jsx';
import { uiText } from '../../common/edition.js';

export default function ConsultationPlan({ terminalUserId, contextText, planText, planNotice, onPlanChange, onSave, prepareMessage }) {
  return (
    <section className="card reception-plan">
      <h4>{uiText('План консультации', 'Consultation Plan')}</h4>
      <p className="muted tiny">
        {uiText(
          'Подготовьтесь к встрече, когда карточка сохранена: ИИ опирается на всё дело — карточку, приёмы и сохранённые экспертизы. План можно сформировать до первого приёма по заявке с сайта и заполненной карточке.',
          'Prepare for the meeting once the card is saved: the AI relies on the whole case — the card, visits and saved assessments. The plan can be generated before the first visit from the website request and the filled card.',
        )}
      </p>
      <ArchitectSectionPanel
        terminalUserId={terminalUserId}
        category="consultation"
        documentContext={contextText}
        architectContext={contextText}
        bridgeMode="expert"
        planButtonLabel={uiText('План консультации', 'Consultation Plan')}
        reportButtonLabel={uiText('Отчёт по делу', 'Case Report')}
        showReportSection={false}
        cardSaved
        savedPlanText={planText}
        manualPlanText={planText}
        onManualPlanChange={onPlanChange}
        onSaveToCard={onSave}
        hideBranding
        panelIntro={uiText('Сформируйте план консультации или вставьте текст вручную.', 'Generate a consultation plan or paste text manually.')}
        emphasizeModeButtons
        prepareMessage={prepareMessage}
      />
      {planNotice ? <p className="ok">{planNotice}</p> : null}
    </section>
  );
}
