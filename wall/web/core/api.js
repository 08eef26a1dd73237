// Talking to the wall: JSON over HTTP, with the guest's id in X-Tavro-Guest.

import { load, keep } from './storage.js';

const KEY = 'tavro.guest';

/** The guest this phone joined as: {gid, name, color} or null. */
export const identity = {
  me: load(KEY) || null,
  set(me) {
    this.me = me;
    keep(KEY, me);
  },
};

/** A reply the wall gave with an error status (status 0: no connection). */
export class ApiError extends Error {
  constructor(message, status) {
    super(message);
    this.status = status;
  }
}

/** GET when body is undefined, else POST body as JSON. Resolves to the reply object. */
export async function api(path, body, { guest = true } = {}) {
  const headers = {};
  const me = identity.me;
  if (guest && me && me.gid) headers['X-Tavro-Guest'] = me.gid;
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  let res;
  try {
    res = await fetch(path, {
      method: body === undefined ? 'GET' : 'POST',
      headers,
      body: body === undefined ? undefined : JSON.stringify(body),
      cache: 'no-store',
    });
  } catch {
    throw new ApiError('', 0);
  }
  let data = null;
  try {
    data = await res.json();
  } catch {
    data = null;
  }
  if (!res.ok) throw new ApiError((data && data.error) || 'The wall did not take that.', res.status);
  return data || {};
}
