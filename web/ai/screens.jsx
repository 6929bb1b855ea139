// Workspace screens of the assistant, the educator's free mode and the academy.
import React from 'react';
import ScreenCard from '../common/ScreenCard.jsx';
import { uiText } from '../common/edition.js';

export function AiAssistantScreen({ caseId }) {
  return (
    <ScreenCard title={uiText('ИИ-Помощник', 'AI Assistant')}>
      {caseId ? <p className="muted">{uiText('Контекст дела: ', 'Case context: ') + caseId}</p> : null}
    </ScreenCard>
  );
}

export function AcademyScreen() {
  return <ScreenCard title={uiText('Академия', 'Academy')} />;
}

export function EducatorFreeMode() {
  return <ScreenCard title={uiText('Педагог lite — бесплатный режим', 'Educator Lite — Free Mode')} />;
}
