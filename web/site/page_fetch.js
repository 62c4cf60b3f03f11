// Fetching the page's files with their progress, and what a failed fetch says.

export const megabytes = (bytes) => (bytes / 1e6).toFixed(1);

// A file's bytes; progress(arrivedBytes, sizeOrZero) as they come.
export async function fetchBytes(name, progress) {
  const response = await fetch(name);
  if (!response.ok) throw new Error(`${name}: the server answered ${response.status} ${response.statusText}`.trim());
  // A server that compresses on the way gives the compressed length.
  const size = Number(response.headers.get('Content-Length')) || 0;
  if (!response.body || typeof response.body.getReader !== 'function') {
    const bytes = new Uint8Array(await response.arrayBuffer());
    progress(bytes.length, size);
    return bytes;
  }
  const reader = response.body.getReader();
  const chunks = [];
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    chunks.push(value);
    length += value.length;
    progress(length, size);
  }
  const bytes = new Uint8Array(length);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

// The words for file `name` that failed with `reason` (fetchBytes's rejection).
export function fetchError(name, reason) {
  return reason instanceof TypeError
    ? name + ': no answer from the server (' + reason.message + ')'
    : String(reason.message || reason);
}
