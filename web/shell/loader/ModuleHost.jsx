// The registry of the page's feature modules, their loading on demand and
// the host that shows one module with a loading and a failure card.
import React, { Component, Suspense, lazy } from 'react';
import { LoadingCard } from '../../common/fields.jsx';
import { openFeedback } from '../../cases/inbox/events.js';
import { preloadModules as preloadFor } from './loaderLogic.js';
import { errorText } from '../../common/invoke.js';

// Each loader resolves the module's record, whose default member is the
// module's top component. The bundler preloads the chunks a module imports
// before the module itself, each address once per page life.
export const moduleLoaders = {
  reporting_panel: () => import('../../registry/reporting/ReportingPanel.jsx'),
  reception_journal: () => import('../../cases/reception/ReceptionJournal.jsx'),
  // In the entry script itself: the build folds it in as code run on first use.
  consultation_journal: () => import('../../cases/CaseConsultationJournal.jsx'),
  ipr: () => import('../../planning/ipr/IprArchitectDemo.jsx'),
  consumer_app_link: () => import('../../cases/consumer/ConsumerBridgeCard.jsx'),
  inbox: () => import('../../cases/inbox/InboxPanel.jsx'),
  manager_admin: () => import('../../registry/manager/SiteCard.jsx'),
  rollup: () => import('../../registry/rollup/RollupPanel.jsx'),
  ai_workspace: () => import('../../ai/aiworkspace/AiWorkspace.jsx'),
  document_upload: () => import('../../common/documents/DocumentUploadCard.jsx'),
};

export const lazyModules = Object.fromEntries(Object.entries(moduleLoaders).map(([id, load]) => [id, lazy(load)]));

export function preloadModules(config) {
  return preloadFor(config, moduleLoaders);
}

// What a module or a section's screen shows when it fails to load or throws
// while drawing: an error card in its place, the rest of the window usable.
export class ModuleErrorBoundary extends Component {
  constructor(props) {
    super(props);
    this.state = { error: null };
  }

  static getDerivedStateFromError(error) {
    return { error };
  }

  componentDidCatch(error, info) {
    console.error('Module load/render failed:', error, info?.componentStack);
  }

  render() {
    const { error } = this.state;
    if (!error) return this.props.children;
    if (this.props.fallback) return this.props.fallback;
    return (
      <section className="card">
        <h3>{this.props.title ?? 'Не удалось открыть модуль'}</h3>
        <p className="error">{errorText(error)}</p>
        <p className="muted tiny">
          Обновите страницу или сообщите об ошибке через{' '}
          <button type="button" className="linkish" onClick={openFeedback}>
            Настройки → Обратная связь
          </button>
          .
        </p>
      </section>
    );
  }
}

function MissingModule({ id }) {
  throw new Error(`Unknown module: ${id}`);
}

export function ModuleHost({ id, enabled = true, fallback, children, ...props }) {
  if (!enabled) return null;
  const Lazy = lazyModules[id];
  const loading = fallback ?? <LoadingCard text="Загрузка модуля…" />;
  return (
    <ModuleErrorBoundary fallback={fallback}>
      <Suspense fallback={loading}>{Lazy ? <Lazy {...props}>{children}</Lazy> : <MissingModule id={id} />}</Suspense>
    </ModuleErrorBoundary>
  );
}
