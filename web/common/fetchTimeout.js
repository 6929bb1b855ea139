// A time limit for network work that local work must not wait on: the work
// gets an abort signal, and when the limit passes the signal fires and the
// result rejects with a text naming the limit.
export const NETWORK_TIMEOUT_MS = 5000;

export async function withTimeLimit(work, timeoutMs = NETWORK_TIMEOUT_MS) {
  const controller = new AbortController();
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => {
      controller.abort();
      reject(new Error(`request timed out after ${timeoutMs} ms`));
    }, timeoutMs);
  });
  try {
    return await Promise.race([work(controller.signal), limit]);
  } finally {
    clearTimeout(timer);
  }
}
