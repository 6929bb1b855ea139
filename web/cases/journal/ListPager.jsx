// The pager under a paged list; nothing when the list has one page.
import React from 'react';
import { uiText } from '../../common/edition.js';

export default function ListPager({ page, pageCount, total, onPageChange }) {
  if (pageCount <= 1) return null;
  return (
    <div className="list-pager" role="navigation" aria-label={uiText('Страницы списка', 'List pages')}>
      <button type="button" className="secondary" disabled={page <= 0} onClick={() => onPageChange(page - 1)}>
        {uiText('Назад', 'Back')}
      </button>
      <span className="list-pager-status">
        {page + 1} / {pageCount} · {uiText('всего', 'total')} {total}
      </span>
      <button type="button" className="secondary" disabled={page >= pageCount - 1} onClick={() => onPageChange(page + 1)}>
        {uiText('Вперёд', 'Next')}
      </button>
    </div>
  );
}
