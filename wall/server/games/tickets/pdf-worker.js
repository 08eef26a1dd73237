// Builds one ticket PDF off the wall's event loop (see pdf.js) and hands the bytes back.
import { parentPort, workerData } from 'node:worker_threads';
import { buildTicketsPdf } from './pdf.js';

try {
  const { bytes, count } = await buildTicketsPdf(workerData);
  parentPort.postMessage({ bytes, count }, [bytes.buffer]);
} catch (err) {
  parentPort.postMessage({ error: err.message });
}
