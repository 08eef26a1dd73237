// The wall's route table: each area registers its routes here; the HTTP layer looks them up.
import { HttpError } from './wall.js';

export const KB = 1024;
export const MB = 1024 * 1024;

// Body key types a route may declare. A key ending in "?" may also be absent or null.
const TYPES = {
  string: [(v) => typeof v === 'string', 'text'],
  boolean: [(v) => typeof v === 'boolean', 'true or false'],
  number: [(v) => typeof v === 'number' && Number.isFinite(v), 'a number'],
  count: [(v) => typeof v === 'number' && Number.isFinite(v) && v >= 0, 'a count'],
  numeric: [(v) => Number.isFinite(Number(v)), 'a number'],
  list: [(v) => Array.isArray(v), 'a list'],
  object: [(v) => !!v && typeof v === 'object' && !Array.isArray(v), 'an object'],
  true: [(v) => v === true, 'true'],
};

/**
 * The first fault of a body against a schema, or ''. schema: {key: type} or a list of such objects, any one
 * of which may match (the first one's fault is reported).
 */
export function bodyFault(schema, body) {
  const one = (s) => {
    for (const [key, spec] of Object.entries(s)) {
      const optional = spec.endsWith('?');
      const type = optional ? spec.slice(0, -1) : spec;
      const [ok, word] = TYPES[type];
      const v = body[key];
      if (optional && (v === undefined || v === null)) continue;
      if (!ok(v)) return `${key} must be ${word}.`;
    }
    return '';
  };
  if (!Array.isArray(schema)) return one(schema);
  const faults = schema.map(one);
  return faults.includes('') ? '' : faults[0];
}

/**
 * Routes by method and path. Options: local (loopback callers only; default true), limit (body bytes;
 * default 64 KiB), body (a schema for bodyFault), check (body) => boolean for what a type cannot say (a list's
 * length), message (the error text for a body that fails either).
 * A handler gets {req, res, body, url, addr} and answers a reply object, {httpStatus, reply}, {raw, type,
 * headers} (raw: text, a Buffer or a list of Buffers), or {handled: true} when it wrote the response itself.
 */
export class RouteTable {
  constructor() {
    this.routes = new Map();
  }

  add(method, p, fn, opts = {}) {
    const key = `${method} ${p}`;
    if (this.routes.has(key)) throw new Error(`route ${key} is registered twice`);
    this.routes.set(key, { local: true, limit: 64 * KB, ...opts, fn });
  }

  get(p, fn, opts) {
    this.add('GET', p, fn, opts);
  }

  post(p, fn, opts) {
    this.add('POST', p, fn, opts);
  }

  /** {route} for a known method and path, else {status, error}. */
  find(method, p) {
    const route = this.routes.get(`${method} ${p}`);
    if (route) return { route };
    const known = this.routes.has(`GET ${p}`) || this.routes.has(`POST ${p}`);
    return known ? { status: 405, error: 'Wrong method.' } : { status: 404, error: 'No such endpoint.' };
  }

  /** Check the body against the route's schema, then run the handler. */
  run(route, ctx) {
    if (route.body) {
      const fault = bodyFault(route.body, ctx.body);
      if (fault) throw new HttpError(400, route.message ?? fault);
    }
    if (route.check && !route.check(ctx.body)) throw new HttpError(400, route.message ?? 'That body is not right.');
    return route.fn(ctx);
  }
}
