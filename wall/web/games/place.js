// Place game on a guest's phone: join, a team in teams mode, then each round the photo and a zoomable world
// map to drop a pin on (and move it) until the time is up; after the reveal the true place, the distance and
// the ranking.
import { ensureStyles, h, setText, show, enable, countdown, keyed, viewLines } from './kit.js';
import { worldMap } from './place-map.js';

const MINE = '#ff7a18';
const TRUTH = '#22c55e';

/** A distance as the TV writes it: metres below 1 km, one decimal below 10 km. */
export function distanceText(t, km) {
  if (km < 1) return t('{n} m', { n: Math.max(1, Math.round(km * 1000)) });
  if (km < 10) return t('{n} km', { n: km.toFixed(1) });
  return t('{n} km', { n: Math.round(km).toLocaleString('en').replace(/,/g, ' ') });
}

export function mount(el, ctx) {
  ensureStyles();
  const t = ctx.t;
  const { prize, status, clock, msg, send } = viewLines(ctx);
  let view = null;
  let localPin = null; // a tap not yet confirmed by the wall
  let round = 0;
  let lastStep = '';

  const joinBtn = h('button', { type: 'button', text: t('Join the game'), on: { click: () => send({ action: 'join', name: ctx.name }, joinBtn, t('You are in.')) } });

  const teamLine = h('p', { className: 'note' });
  const teamList = h('div', { className: 'tg-grid' });
  const teamName = h('input', { type: 'text', maxLength: 24, placeholder: t('Team name'), attrs: { 'aria-label': t('Team name') } });
  const teamMake = h('button', { type: 'button', text: t('Make a team'), on: { click: () => send({ action: 'team-new', teamName: teamName.value }, teamMake, t('Team made.')) } });
  const teamsBox = h('div', { hidden: true }, h('p', { text: t('One pin per team. Make a team or join one.') }), teamLine, teamList, h('div', { className: 'tg-row' }, teamName, teamMake));
  const teams = keyed(teamList);

  const photo = h('img', { className: 'tg-photo', alt: t('The place to find') });
  const photoBox = h('div', { className: 'tg-photo-box', hidden: true }, photo);
  photoBox.style.cssText = 'overflow-x:auto;border-radius:12px;background:#101016;margin-top:8px;';
  const credit = h('p', { className: 'note' });
  const hint = h('p', { className: 'note', text: t('Drag the map, zoom in, and tap to drop the pin.') });
  const map = worldMap({
    zoomIn: t('Zoom in'),
    zoomOut: t('Zoom out'),
    onTap(point) {
      if (!view?.canPin || view.paused) return;
      localPin = point;
      paintPins();
      send({ action: 'pin', lat: point.lat, lon: point.lon }, null, t('Pin dropped. You can move it until the time is up.')).then((r) => {
        if (r?.ok) localPin = null;
        else { localPin = null; paintPins(); }
      });
    },
  });
  const result = h('div', { hidden: true });
  const answer = h('p', { className: 'tg-big', dir: 'auto' });
  const mine = h('p');
  const total = h('p', { className: 'note' });
  const rankList = h('ol');
  result.append(answer, mine, total, rankList);
  const ranks = keyed(rankList);

  const root = h('section', { className: 'card tg tg-place' }, h('h2', { text: t('Geo Guesser') }), prize, status, clock, joinBtn,
    teamsBox, photoBox, credit, hint, map.el, msg, result);
  el.appendChild(root);
  const timer = countdown(clock);

  function paintPins() {
    const v = view;
    if (!v) return;
    const pins = [];
    const res = v.result;
    const showResult = res && (v.step === 'reveal' || v.step === 'results');
    const own = showResult ? res.pin : localPin ?? v.pin;
    if (own) pins.push({ id: 'mine', lat: own.lat, lon: own.lon, color: MINE });
    if (showResult) pins.push({ id: 'truth', lat: res.truth.lat, lon: res.truth.lon, color: TRUTH });
    map.setPins(pins);
    map.setLine(showResult ? own : null, showResult ? res.truth : null);
  }

  return {
    update(v) {
      if (!v) return;
      view = v;
      const step = v.step;
      if (v.round !== round) { round = v.round; localPin = null; map.reset(); }
      if (step !== lastStep) {
        lastStep = step;
        msg.className = 'tg-msg'; // an old tap's answer ends with its step
        setText(msg, '');
        if (step === 'reveal') map.reset(); // the whole world: the answer and the guess are both in view
      }
      setText(prize, v.prize ? `${t('Prize')}: ${v.prize}` : '');
      let line = '';
      if (v.kicked) line = t('The host took you out of this game.');
      else if (v.paused) line = t('Paused');
      else if (step === 'lobby') line = v.joined ? t('You are in. The first place comes soon.') : t('Tap Join and put your name in');
      else if (step === 'teams') line = v.joined ? t('Make your teams') : t('Joining is closed for this game.');
      else if (step === 'loading') line = t('Finding the next place…');
      else if (step === 'guess') {
        if (!v.joined) line = t('Watch the screen');
        else if (v.canPin) line = (localPin ?? v.pin) ? t('Your pin is in. Move it until the time is up.') : t('Where is this? Drop a pin on the map.');
        else line = t('Join a team to pin.');
      } else if (step === 'reveal') line = t('Place {n} of {count}', { n: v.round, count: v.rounds });
      else if (step === 'results') line = t('Closest overall');
      setText(status, line);
      timer.set(['lobby', 'teams', 'guess', 'reveal'].includes(step) ? v.remainMs : 0, !v.paused);
      show(joinBtn, !!v.canJoin);

      const teamTime = v.mode === 'teams' && v.joined && (step === 'lobby' || step === 'teams');
      show(teamsBox, teamTime);
      setText(teamLine, v.team ? t('Your team: {name}', { name: v.team.name }) : t('No team yet.'));
      teams(teamTime ? v.teams : [], (x) => x.id, (x) => {
        const b = h('button', { type: 'button' });
        b.addEventListener('click', () => send({ action: 'team-join', teamId: x.id }, b, t('You joined the team.')));
        return b;
      }, (b, x) => {
        setText(b, `${x.name} (${x.filled}/${v.teamSize})`);
        b.setAttribute('aria-pressed', String(!!x.mine));
        enable(b, !x.mine && x.filled < v.teamSize);
      });

      const playing = ['guess', 'reveal', 'results'].includes(step) || (v.paused && ['guess', 'reveal', 'results'].includes(step));
      show(photoBox, playing && !!v.photo && step === 'guess');
      if (v.photo && photo.getAttribute('src') !== v.photo) photo.setAttribute('src', v.photo);
      photo.style.cssText = v.pano ? 'height:240px;width:auto;max-width:none;display:block;' : 'width:100%;display:block;';
      setText(credit, playing && v.credit ? t('Photo: {credit}', { credit: v.credit }) : '');
      show(map.el, playing && v.joined);
      show(hint, step === 'guess' && v.canPin);
      map.setTappable(step === 'guess' && v.canPin && !v.paused);
      paintPins();

      const res = v.result;
      show(result, !!res && (step === 'reveal' || step === 'results'));
      if (res) {
        setText(answer, res.truth.name);
        setText(mine, res.km == null ? '' : res.km >= 20000 ? t('No pin') : t('Your pin was {distance} away.', { distance: distanceText(t, res.km) }));
        setText(total, res.totalKm == null ? '' : t('Your total: {distance}', { distance: distanceText(t, res.totalKm) }));
        ranks(res.ranking.slice(0, 10).map((r, i) => ({ ...r, i })), (r) => r.i, () => h('li', { dir: 'auto' }), (li, r) => {
          const d = step === 'reveal' ? (r.km >= 20000 ? t('No pin') : distanceText(t, r.km)) : distanceText(t, r.totalKm);
          setText(li, `${r.name} · ${d}`);
          li.style.fontWeight = r.me ? '800' : '400';
          li.style.color = r.me ? MINE : '';
        });
      }
    },
    unmount() { timer.stop(); root.remove(); },
  };
}
