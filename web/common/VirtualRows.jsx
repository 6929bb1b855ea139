// Long lists drawn as they are seen: only the rows in and near view are in
// the document, the others stand as the list's height, so a list of 100,000
// rows shows its first rows at once and scrolls without ever holding them
// all. The list scrolls with the box around it that scrolls (a settings
// section's body), or with the page.
//
// A screen reader still hears the whole list: each row says its place and
// the count (aria-posinset / aria-setsize, or aria-rowindex / aria-rowcount
// in a table). The arrow keys, Page Up / Page Down, Home and End move the
// focus from row to row over the whole list, drawing the row they reach;
// the row holding the focus stays drawn while it is scrolled away.
import React, { useCallback, useLayoutEffect, useRef, useState } from 'react';
import {
  defaultRangeExtractor,
  elementScroll,
  observeElementOffset,
  observeElementRect,
  observeWindowOffset,
  observeWindowRect,
  useVirtualizer,
  windowScroll,
} from '@tanstack/react-virtual';
import { keyTarget, rowsWithFocus, typicalSize } from './virtualRowsLogic.js';

const FOCUSABLE = 'button, a[href], select, input, textarea, [tabindex]';

// The box `el` scrolls in: the nearest one around it that scrolls its
// content (overflow auto or scroll, and bounded in height or already
// overflowing), else the window.
function scrollerOf(el) {
  for (let p = el?.parentElement; p && p !== document.body; p = p.parentElement) {
    const style = getComputedStyle(p);
    if (!/(auto|scroll)/.test(style.overflowY)) continue;
    if (style.maxHeight !== 'none' || p.scrollHeight > p.clientHeight + 1) return p;
  }
  return window;
}

// Where the list's top stands in what its scroller scrolls, measured after
// each render and whenever the box around it changes height (a notice or a
// form above the list).
function useListOffset(ref, scroller) {
  const [top, setTop] = useState(0);
  const measure = useCallback(() => {
    const el = ref.current;
    if (!el || !scroller) return;
    const at = el.getBoundingClientRect().top;
    const next = Math.round(scroller === window ? at + window.scrollY : at - scroller.getBoundingClientRect().top + scroller.scrollTop);
    setTop((t) => (t === next ? t : next));
  }, [ref, scroller]);
  useLayoutEffect(measure);
  useLayoutEffect(() => {
    if (typeof ResizeObserver === 'undefined' || !ref.current) return undefined;
    const seen = new ResizeObserver(measure);
    seen.observe(document.body);
    if (ref.current.parentElement) seen.observe(ref.current.parentElement);
    return () => seen.disconnect();
  }, [measure, ref]);
  return top;
}

// The virtualizer of `rows`, each about `estimateSize` pixels high, `gap`
// apart, keyed by `rowKey(row)`, with the focus kept and moved by keys.
// `contiguous`: the rows stand in the flow (a table's), so the rows between
// the view and the focused one are drawn too. The key and range functions
// stay the same for the same rows: the virtualizer lays out every row again
// whenever its key function changes, which at 50,000 rows would be done at
// every frame of a scroll.
function useVirtualRows({ rows, rowKey, estimateSize, gap = 0, overscan = 8, contiguous = false }) {
  const count = rows.length;
  const keyRef = useRef(rowKey);
  keyRef.current = rowKey;
  const getItemKey = useCallback((i) => keyRef.current(rows[i]), [rows]);
  // The estimate becomes the rows' own height as this engine draws them,
  // once the first are on screen: the rows drawn later then measure as
  // estimated, where each one that did not would make the virtualizer lay
  // out every row after it again (at 50,000 rows, most of a frame).
  const [drawnSize, setDrawnSize] = useState(null);
  const estimate = useCallback(() => drawnSize ?? estimateSize, [drawnSize, estimateSize]);
  const listRef = useRef(null);
  const focused = useRef(null);
  const [toFocus, setToFocus] = useState(null);
  const [scroller, setScroller] = useState(null);
  useLayoutEffect(() => setScroller(scrollerOf(listRef.current)), []);
  const scrollMargin = useListOffset(listRef, scroller);
  const onWindow = scroller === window;
  const virtualizer = useVirtualizer({
    getScrollElement: () => scroller,
    observeElementRect: onWindow ? observeWindowRect : observeElementRect,
    observeElementOffset: onWindow ? observeWindowOffset : observeElementOffset,
    scrollToFn: onWindow ? windowScroll : elementScroll,
    initialOffset: () => (onWindow ? window.scrollY : (scroller?.scrollTop ?? 0)),
    count,
    estimateSize: estimate,
    gap,
    overscan,
    scrollMargin,
    getItemKey,
    rangeExtractor: useCallback((range) => rowsWithFocus(defaultRangeExtractor(range), focused.current, range.count, { contiguous }), [contiguous]),
  });

  const items = virtualizer.getVirtualItems();
  useLayoutEffect(() => {
    if (drawnSize !== null || items.length === 0 || !listRef.current) return;
    const size = typicalSize([...listRef.current.querySelectorAll(':scope > [data-index]')].map((el) => el.getBoundingClientRect().height));
    if (size === null) return;
    setDrawnSize(size);
    if (size !== estimateSize) virtualizer.measure();
  }, [items, drawnSize, estimateSize, virtualizer]);

  // A row reached by a key takes the focus once it is drawn.
  useLayoutEffect(() => {
    if (toFocus === null) return;
    const row = listRef.current?.querySelector(`[data-index="${toFocus}"]`);
    const target = row?.matches(FOCUSABLE) ? row : row?.querySelector(FOCUSABLE);
    if (target) {
      target.focus({ preventScroll: true });
      setToFocus(null);
    }
  }, [toFocus, items]);

  const indexOf = (el) => {
    const row = el?.closest?.('[data-index]');
    return row && listRef.current?.contains(row) ? Number(row.dataset.index) : null;
  };
  const handlers = {
    onFocus: (e) => {
      focused.current = indexOf(e.target);
    },
    onBlur: (e) => {
      if (!listRef.current?.contains(e.relatedTarget)) focused.current = null;
    },
    onKeyDown: (e) => {
      if (e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
      // Keys that a field in a row uses itself stay with it.
      if (e.target.closest('select, input, textarea')) return;
      const height = scroller === window ? window.innerHeight : (scroller?.clientHeight ?? window.innerHeight);
      const pageRows = height / ((drawnSize ?? estimateSize) + gap);
      const target = keyTarget(e.key, indexOf(e.target), count, pageRows);
      if (target === null) return;
      e.preventDefault();
      focused.current = target;
      virtualizer.scrollToIndex(target, { align: 'auto' });
      setToFocus(target);
    },
  };
  return { listRef, virtualizer, items, handlers };
}

// A list (ul) of `rows`; `renderRow(row)` gives the content of a row's li.
export function VirtualList({ rows, rowKey, renderRow, estimateSize, gap = 0, className, label }) {
  const count = rows.length;
  const { listRef, virtualizer, items, handlers } = useVirtualRows({ rows, rowKey, estimateSize, gap });
  const offset = virtualizer.options.scrollMargin;
  return (
    <ul ref={listRef} role="list" className={className} aria-label={label} style={{ position: 'relative', height: virtualizer.getTotalSize() }} {...handlers}>
      {items.map((item) => (
        <li
          key={item.key}
          data-index={item.index}
          ref={virtualizer.measureElement}
          aria-setsize={count}
          aria-posinset={item.index + 1}
          style={{ position: 'absolute', top: 0, left: 0, width: '100%', transform: `translateY(${item.start - offset}px)` }}
        >
          {renderRow(rows[item.index])}
        </li>
      ))}
    </ul>
  );
}

// A table body of `rows` after `headerRows` rows of the table's head;
// `renderRow(row)` gives a row's cells. The rows not drawn stand as one empty
// row above and one below, `columns` wide. The table itself carries
// aria-rowcount (VirtualTableBody.rowCount gives it).
export function VirtualTableBody({ rows, rowKey, renderRow, estimateSize, columns, headerRows = 1 }) {
  const { listRef, virtualizer, items, handlers } = useVirtualRows({ rows, rowKey, estimateSize, contiguous: true });
  const offset = virtualizer.options.scrollMargin;
  const before = items.length > 0 ? items[0].start - offset : 0;
  const after = items.length > 0 ? virtualizer.getTotalSize() - (items[items.length - 1].end - offset) : virtualizer.getTotalSize();
  return (
    <tbody ref={listRef} {...handlers}>
      {before > 0 ? (
        <tr aria-hidden="true" style={{ height: before }}>
          <td colSpan={columns} />
        </tr>
      ) : null}
      {items.map((item) => (
        <tr key={item.key} data-index={item.index} ref={virtualizer.measureElement} aria-rowindex={headerRows + item.index + 1}>
          {renderRow(rows[item.index])}
        </tr>
      ))}
      {after > 0 ? (
        <tr aria-hidden="true" style={{ height: after }}>
          <td colSpan={columns} />
        </tr>
      ) : null}
    </tbody>
  );
}
VirtualTableBody.rowCount = (count, headerRows = 1) => headerRows + count;
