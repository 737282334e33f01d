// The page's drawing (tkCanvas): carries out the painter's drawing commands for a whole frame on
// the canvas's 2D context in one call, and measures text for the game's layout with the same font.
'use strict';

const tkCanvas = (() => {
  const measure = document.createElement('canvas').getContext('2d');
  const widths = new Map();
  const lines = new Map();
  const emoji = new Map();
  const decoder = new TextDecoder();
  const font = tkEarly.font, emojiFont = tkEarly.emojiFont;  // index.html uses them first
  const rgba = (ops, i) => 'rgba(' + ops[i] + ',' + ops[i + 1] + ',' + ops[i + 2] + ',' + (ops[i + 3] / 255) + ')';

  function line(bold, px) {
    const key = bold + ':' + px;
    let l = lines.get(key);
    if (!l) {
      measure.font = font(bold, px);
      const m = measure.measureText('HgЯй');
      const ascent = m.fontBoundingBoxAscent || px * 0.93;
      const descent = m.fontBoundingBoxDescent || px * 0.24;
      l = {ascent, height: Math.ceil(ascent + descent)};
      lines.set(key, l);
    }
    return l;
  }

  function textWidth(text, bold, px) {
    const key = bold + ':' + px + ':' + text;
    let w = widths.get(key);
    if (w === undefined) {
      if (widths.size > 20000) widths.clear();
      measure.font = font(bold, px);
      w = measure.measureText(text).width;
      widths.set(key, w);
    }
    return w;
  }

  // An emoji drawn once per size (and grey for a disabled button), then copied.
  function picture(text, w, h, grey) {
    const key = text + ':' + w + 'x' + h + (grey ? ':g' : '');
    let c = emoji.get(key);
    if (!c) {
      if (emoji.size > 400) emoji.clear();
      c = document.createElement('canvas');
      c.width = Math.max(1, w);
      c.height = Math.max(1, h);
      const e = c.getContext('2d');
      const px = Math.floor(Math.min(w, h) * 0.84);
      e.font = emojiFont(px);
      e.textAlign = 'center';
      e.textBaseline = 'middle';
      if (grey) e.filter = 'grayscale(1) opacity(0.85)';
      e.fillText(text, w / 2, h / 2 + px * 0.06);
      emoji.set(key, c);
    }
    return c;
  }

  function run(ops, strings) {
    let clipped = false;
    const str = (i) => decoder.decode(strings.subarray(ops[i], ops[i] + ops[i + 1]));
    for (let i = 0; i < ops.length;) {
      switch (ops[i]) {
        case 1:  // region: clip to it and clear it
          if (clipped) ctx.restore();
          ctx.save();
          ctx.beginPath();
          ctx.rect(ops[i + 1], ops[i + 2], ops[i + 3], ops[i + 4]);
          ctx.clip();
          ctx.fillStyle = rgba(ops, i + 5);
          ctx.fillRect(ops[i + 1], ops[i + 2], ops[i + 3], ops[i + 4]);
          clipped = true;
          i += 9;
          break;
        case 2:  // clip, inside the region
          ctx.restore();
          ctx.save();
          ctx.beginPath();
          ctx.rect(ops[i + 1], ops[i + 2], ops[i + 3], ops[i + 4]);
          ctx.clip();
          i += 5;
          break;
        case 3:  // fill, rounded or square
          ctx.fillStyle = rgba(ops, i + 5);
          if (ops[i + 9] >= 0.5) {
            ctx.beginPath();
            ctx.roundRect(ops[i + 1], ops[i + 2], ops[i + 3], ops[i + 4], ops[i + 9]);
            ctx.fill();
          } else {
            ctx.fillRect(ops[i + 1], ops[i + 2], ops[i + 3], ops[i + 4]);
          }
          i += 10;
          break;
        case 4: {  // one line of text at its line box's top-left corner
          const bold = ops[i + 3], px = ops[i + 4];
          ctx.font = font(bold, px);
          ctx.fillStyle = rgba(ops, i + 7);
          ctx.fillText(str(i + 1), ops[i + 5], ops[i + 6] + line(bold, px).ascent);
          i += 11;
          break;
        }
        case 5: {  // a colour emoji in its rectangle
          const x = ops[i + 3], y = ops[i + 4];
          const w = Math.round(ops[i + 5]), h = Math.round(ops[i + 6]);
          const r = ops[i + 7], g = ops[i + 8], b = ops[i + 9], a = ops[i + 10];
          const grey = !(r === 255 && g === 255 && b === 255) && r === g && g === b;
          ctx.globalAlpha = a / 255;
          ctx.drawImage(picture(str(i + 1), w, h, grey), Math.round(x), Math.round(y));
          ctx.globalAlpha = 1;
          i += 11;
          break;
        }
        default:
          console.warn('tapkitchen: unknown drawing command ' + ops[i]);
          i = ops.length;
      }
    }
    if (clipped) ctx.restore();
  }

  return {textWidth, lineHeight: (bold, px) => line(bold, px).height, run};
})();
