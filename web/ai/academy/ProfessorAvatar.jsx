// The professor's face; its state is shown by animation only.
import React from 'react';

export default function ProfessorAvatar({ state = 'idle', className = '' }) {
  return (
    <div className={`professor-avatar ${state} ${className}`.trim()} data-state={state}>
      <span className="professor-ring" />
      <span className="professor-ring second" />
      <div className="professor-core">
        <svg viewBox="0 0 100 100" width="60" height="60" aria-hidden="true">
          <circle cx="50" cy="50" r="30" fill="none" stroke="currentColor" strokeWidth="3" />
          <path className="professor-eyes" d="M36 44 Q50 34 64 44" fill="none" stroke="currentColor" strokeWidth="3" strokeLinecap="round" />
          {state === 'speaking' ? [40, 50, 60].map((x) => <circle key={x} className="professor-dot" cx={x} cy="65" r="3" fill="currentColor" />) : null}
        </svg>
      </div>
    </div>
  );
}
