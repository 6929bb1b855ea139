// The AI workspace, whose code is evaluated only when it is first shown.
import React, { Suspense, lazy } from 'react';
import { LoadingCard } from '../common/fields.jsx';

const AiWorkspace = lazy(() => import('./aiworkspace/AiWorkspace.jsx'));

export default function LazyAiWorkspace(props) {
  return (
    <Suspense fallback={<LoadingCard text="Загрузка модуля…" />}>
      <AiWorkspace {...props} />
    </Suspense>
  );
}
