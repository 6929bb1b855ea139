// @vitest-environment happy-dom
// The feedback form's lines tell of the last attempt alone: a thanks for a
// message sent earlier goes once a later attempt is refused.
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { button, mountScreen, settle, type, unmountScreen } from '../../common/testing/screenHarness.js';

const sent = vi.hoisted(() => []);
vi.mock('./feedback.js', async (original) => ({
  ...(await original()),
  sendTicket: async (ticket) => {
    sent.push(ticket);
  },
}));

import FeedbackForm from './FeedbackForm.jsx';
import { FEEDBACK_THANKS, FEEDBACK_TOO_SHORT } from './feedback.js';

describe('the feedback form', () => {
  afterEach(unmountScreen);

  it('shows no thanks of an earlier message beside a later refusal', async () => {
    const c = await mountScreen(FeedbackForm, { terminalUserId: 'term_1' });
    const send = () => act(async () => button(c, /^Отправить$/).click());
    await act(async () => type(c.querySelector('textarea'), 'Не открывается окно отчёта'));
    await send();
    await settle();
    expect(sent).toHaveLength(1);
    expect(c.textContent).toContain(FEEDBACK_THANKS);

    await act(async () => type(c.querySelector('textarea'), 'Ещё'));
    await send();
    expect(c.textContent).toContain(FEEDBACK_TOO_SHORT);
    expect(c.textContent).not.toContain(FEEDBACK_THANKS);
    expect(sent).toHaveLength(1);
  });
});
