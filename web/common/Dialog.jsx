// One modal window of the page: the native <dialog> opened with showModal(),
// so the page behind it is inert. Opening moves the focus into the window
// (its first control, or the one marked data-autofocus), Tab and Shift+Tab
// stay inside, Escape closes it through onClose, and on closing the focus
// goes back to the control that opened it. The host shows the window by
// rendering it and closes it by no longer rendering it. A window that opens
// after some work of its own (the opener disabled meanwhile, so the focus
// has left it) is given its opener as returnFocus, taken before the work.
import React, { useEffect, useRef } from 'react';
import { outsideBox, tabTrapTarget } from './dialogLogic.js';
import './dialog.css';

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

function focusables(root) {
  return [...root.querySelectorAll(FOCUSABLE)].filter((el) => el.getClientRects().length > 0);
}

// label: the window's accessible name (or labelledBy: the id of its
// heading); closeOnBackdrop: a press outside the window's box closes it;
// role: "alertdialog" for a warning that asks before an action; returnFocus:
// a ref to the control the focus goes back to (else the one focused at
// opening).
export function Dialog({ label, labelledBy, onClose, className, closeOnBackdrop = false, role, returnFocus = null, children }) {
  const ref = useRef(null);
  const close = useRef(onClose);
  close.current = onClose;
  const back = useRef(returnFocus);
  back.current = returnFocus;

  useEffect(() => {
    const dialog = ref.current;
    const opener = document.activeElement;
    if (dialog && !dialog.open) {
      try {
        dialog.showModal();
      } catch {
        dialog.setAttribute('open', '');
      }
      dialog.querySelector('[data-autofocus]')?.focus();
    }
    const onCancel = (event) => {
      event.preventDefault();
      close.current?.();
    };
    dialog?.addEventListener('cancel', onCancel);
    return () => {
      dialog?.removeEventListener('cancel', onCancel);
      if (dialog?.open) dialog.close();
      const target = [back.current?.current, opener].find((el) => el && el.isConnected && typeof el.focus === 'function');
      target?.focus();
    };
  }, []);

  const onKeyDown = (event) => {
    if (event.key !== 'Tab') return;
    const list = focusables(ref.current);
    const target = tabTrapTarget(list.length, list.indexOf(document.activeElement), event.shiftKey);
    if (target === null) return;
    event.preventDefault();
    list[target].focus();
  };

  const onClick = (event) => {
    if (!closeOnBackdrop || event.target !== ref.current) return;
    if (outsideBox(ref.current.getBoundingClientRect(), event.clientX, event.clientY)) close.current?.();
  };

  return (
    <dialog
      ref={ref}
      className={className ? `ui-dialog ${className}` : 'ui-dialog'}
      role={role}
      aria-label={labelledBy ? undefined : label}
      aria-labelledby={labelledBy}
      onKeyDown={onKeyDown}
      onClick={onClick}
    >
      {children}
    </dialog>
  );
}
