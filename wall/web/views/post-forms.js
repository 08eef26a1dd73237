// The forms that post: shout-out, photo, song request, tip, venue message.

import { $, say, show } from '../core/dom.js';
import { t } from '../core/i18n.js';
import { createCompose } from './compose.js';
import { addCounter } from './counter.js';

const POST = '/api/guest/post';

export function createPostForms({ outbox }) {
  const counters = ['shoutText', 'photoText', 'reqTitle', 'reqArtist', 'tipText', 'venueText'].map((id) => addCounter($(id)));
  const recount = () => counters.forEach((c) => c());

  // A text-only post: the shout-out and the venue message.
  const textPost = (tag, kind, field, btn, msg) => createCompose({
    outbox, tag, path: POST, btn: $(btn), msg: $(msg),
    read() {
      const text = $(field).value.trim();
      return text ? { kind, text } : t('Type a message first.');
    },
    clear() { $(field).value = ''; recount(); },
  });
  textPost('shout', 'shoutout', 'shoutText', 'shoutBtn', 'shoutMsg');
  textPost('venue', 'venue', 'venueText', 'venueSend', 'venueMsg');

  // Photos are scaled down in the browser so a weak Wi-Fi carries a small JPEG.
  let photoData = '';
  const photo = createCompose({
    outbox, tag: 'photo', path: POST, btn: $('photoBtn'), msg: $('photoMsg'),
    ready: () => !!photoData,
    read() {
      return photoData ? { kind: 'photo', text: $('photoText').value.trim(), photo: photoData } : t('Add a photo first.');
    },
    clear() {
      photoData = '';
      $('photoFile').value = '';
      $('photoText').value = '';
      show($('photoPreview'), false);
      recount();
    },
  });
  $('photoFile').addEventListener('change', async () => {
    const f = $('photoFile').files[0];
    photoData = '';
    photo.refresh();
    show($('photoPreview'), false);
    if (!f) return;
    say($('photoMsg'), t('Getting the photo ready…'), true);
    try {
      photoData = await shrink(f, 1600, 0.82);
      $('photoPreview').src = photoData;
      show($('photoPreview'), true);
      say($('photoMsg'), '');
    } catch {
      say($('photoMsg'), t('That photo could not be read. Try another.'));
    }
    photo.refresh();
  });

  $('reqKind').addEventListener('change', () => show($('reqDuetBox'), $('reqKind').value === 'karaoke'));
  createCompose({
    outbox, tag: 'request', path: '/api/guest/request', btn: $('reqBtn'), msg: $('reqMsg'),
    read() {
      const title = $('reqTitle').value.trim();
      const decade = $('reqDecade').value;
      const style = $('reqStyle').value.trim();
      if (!title && !decade && !style) return t('Type a song first.');
      return { kind: $('reqKind').value, title, artist: $('reqArtist').value.trim(), duet: $('reqDuet').value.trim(), decade, style };
    },
    clear() {
      for (const id of ['reqTitle', 'reqArtist', 'reqDuet', 'reqDecade', 'reqStyle']) $(id).value = '';
      recount();
    },
  });

  createCompose({
    outbox, tag: 'tip', path: POST, btn: $('tipBtn'), msg: $('tipMsg'),
    read() {
      const amount = $('tipAmount').value.trim();
      return /\d/.test(amount) ? { kind: 'tip', amount, text: $('tipText').value.trim() } : t('Say how much you tipped.');
    },
    clear() { $('tipAmount').value = ''; $('tipText').value = ''; recount(); },
  });

  return {
    recount,
    update(state) {
      const o = state.open;
      for (const [v, on] of [['music', o.music], ['video', o.video], ['karaoke', o.karaoke]]) {
        const opt = $('reqKind').querySelector('option[value=' + v + ']');
        opt.disabled = !on;
        opt.hidden = !on;
      }
      show($('reqDecadeBox'), !!o.decades);
      show($('reqStyleBox'), !!o.styles);
      show($('tipPost'), !!o.tipPosts);
      if (state.me && state.me.blocked) say($('shoutMsg'), t("You can't post tonight."));
    },
  };
}

async function shrink(file, maxSide, quality) {
  const url = URL.createObjectURL(file);
  try {
    const img = await new Promise((ok, bad) => {
      const i = new Image();
      i.onload = () => ok(i);
      i.onerror = bad;
      i.src = url;
    });
    const s = Math.min(1, maxSide / Math.max(img.naturalWidth, img.naturalHeight));
    const c = document.createElement('canvas');
    c.width = Math.max(1, Math.round(img.naturalWidth * s));
    c.height = Math.max(1, Math.round(img.naturalHeight * s));
    c.getContext('2d').drawImage(img, 0, 0, c.width, c.height);
    return c.toDataURL('image/jpeg', quality);
  } finally {
    URL.revokeObjectURL(url);
  }
}
