// Workspace screens of the assistant, the educator's free mode and the academy.
// The academy's code is evaluated only when the academy is first opened.
import React, { Suspense, lazy } from 'react';
import { LoadingCard } from '../common/fields.jsx';
import AiAssistantScreen from './assistant/AiAssistantScreen.jsx';
import EducatorFreeMode from './educator/EducatorFreeMode.jsx';
import './ai.css';

const Academy = lazy(() => import('./academy/AcademyScreen.jsx'));

export function AcademyScreen() {
  return (
    <Suspense fallback={<LoadingCard text="Загрузка модуля…" />}>
      <Academy />
    </Suspense>
  );
}

export { AiAssistantScreen, EducatorFreeMode };
