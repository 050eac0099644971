#!/usr/bin/env python3
"""Write a tiny model file in the legacy whisper "ggml" format (Python 3 stdlib only).

Layout read by whisper_model_load():
  u32 magic 0x67676d6c
  i32 hparams x11: n_vocab n_audio_ctx n_audio_state n_audio_head n_audio_layer
                   n_text_ctx n_text_state n_text_head n_text_layer n_mels ftype
  i32 n_mel, i32 n_fft, f32[n_mel*n_fft] mel filters
  i32 n_words, then n_words x (u32 len, bytes)      (may be < n_vocab; loader fills the rest)
  tensors until EOF: i32 n_dims, i32 name_len, i32 ttype, i32 ne[n_dims], name, raw data

Damaged variants (--damage KIND) write the same model and then break it, for tests of the
structural check that runs before whisper.cpp's loader (see DAMAGE_KINDS).

Modes:
  script  all transformer weights zero except a decoder MLP that maps the previous token to the
          next one, so greedy decoding always yields the --text words (one segment), whatever audio.
  random  small random weights everywhere (garbage output; exercises the full compute path).
"""
import argparse, math, random, struct, sys

MAGIC = 0x67676D6C
# english-only token ids (n_vocab 51864)
EOT, SOT, TRANSCRIBE, NOT, BEG = 50256, 50257, 50358, 50362, 50363
F32, F16, Q4_0, Q8_0 = 0, 1, 2, 8          # ggml_type
FTYPE_TO_TYPE = {1: F16, 2: Q4_0, 7: Q8_0}  # ggml_ftype -> ggml_type (0/all-f32 aborts in conv)

def f16(x):
    return struct.pack('<e', x)

def enc_f32(vals):
    return struct.pack('<%df' % len(vals), *vals)

def enc_f16(vals):
    return struct.pack('<%de' % len(vals), *vals)

def enc_q4_0(vals):
    out = bytearray()
    for b in range(0, len(vals), 32):
        blk = vals[b:b + 32]
        mx = max(blk, key=abs)
        if mx == 0.0:
            out += b'\x00\x00' + b'\x88' * 16
            continue
        d = mx / -8.0
        idd = 1.0 / d
        q = [min(15, int(v * idd + 8.5)) for v in blk]
        out += f16(d) + bytes(q[j] | (q[j + 16] << 4) for j in range(16))
    return bytes(out)

def enc_q8_0(vals):
    out = bytearray()
    for b in range(0, len(vals), 32):
        blk = vals[b:b + 32]
        amax = max(abs(v) for v in blk)
        d = amax / 127.0
        idd = 1.0 / d if d else 0.0
        out += f16(d) + struct.pack('<32b', *[int(round(v * idd)) for v in blk])
    return bytes(out)

ENCODERS = {F32: enc_f32, F16: enc_f16, Q4_0: enc_q4_0, Q8_0: enc_q8_0}
BLOCK = {F32: (1, 4), F16: (1, 2), Q4_0: (32, 18), Q8_0: (32, 34)}

def zero_bytes(ttype, n):
    blk, size = BLOCK[ttype]
    if ttype == Q4_0:
        return (b'\x00\x00' + b'\x88' * 16) * (n // 32)
    return bytes(n // blk * size)

def mel_filters(n_mel=80, n_fft=201, sr=16000):
    """Triangular HTK-style mel filterbank (values only need to be finite)."""
    mel = lambda f: 2595.0 * math.log10(1.0 + f / 700.0)
    imel = lambda m: 700.0 * (10 ** (m / 2595.0) - 1.0)
    pts = [imel(mel(0) + (mel(sr / 2) - mel(0)) * i / (n_mel + 1)) for i in range(n_mel + 2)]
    freqs = [sr / 2 * k / (n_fft - 1) for k in range(n_fft)]
    data = []
    for m in range(n_mel):
        lo, c, hi = pts[m], pts[m + 1], pts[m + 2]
        for f in freqs:
            w = (f - lo) / (c - lo) if lo <= f <= c else (hi - f) / (hi - c) if c < f <= hi else 0.0
            data.append(max(0.0, w) * 2.0 / (hi - lo))
    return data

class Writer:
    def __init__(self, f):
        self.f = f
        self.n = 0
    def tensor(self, name, ne, ttype, data=None, vals=None):
        """ne in ggml order (ne0 fastest). data: raw bytes, vals: floats, neither: zeros."""
        n = 1
        for x in ne:
            n *= x
        if data is None:
            data = ENCODERS[ttype](vals) if vals is not None else zero_bytes(ttype, n)
        blk, size = BLOCK[ttype]
        assert len(data) == n // blk * size, (name, len(data))
        nb = name.encode()
        self.f.write(struct.pack('<3i', len(ne), len(nb), ttype))
        self.f.write(struct.pack('<%di' % len(ne), *ne))
        self.f.write(nb)
        self.f.write(data)
        self.n += 1

# Offsets in a file written by this generator (80 mel bins, 201 FFT bins).
HPARAMS_AT, MEL_AT = 4, 48
VOCAB_AT = MEL_AT + 8 + 80 * 201 * 4

def damage(data, kind):
    """Answer a broken copy of a valid model file's bytes."""
    def put_i32(buf, at, v):
        buf[at:at + 4] = struct.pack('<i', v)
        return bytes(buf)
    b = bytearray(data)
    cuts = {
        'empty': 0, 'magic-only': 4, 'mid-hparams': 20, 'after-hparams': MEL_AT,
        'mid-mel': MEL_AT + 1000, 'mid-vocab': VOCAB_AT + 6,
        'mid-tensors': len(data) // 2, 'last-tensor-short': len(data) - 100,
    }
    if kind in cuts:
        return data[:cuts[kind]]
    if kind == 'bad-magic':
        return b'not a whisper model\n' + data[20:]
    if kind == 'bad-ftype':
        return put_i32(b, HPARAMS_AT + 40, 5)
    if kind == 'huge-mel':
        return put_i32(b, MEL_AT, 1 << 20)
    if kind == 'huge-vocab-count':
        return put_i32(b, VOCAB_AT, 0x7FFFFFFF)
    if kind == 'negative-state':
        b = bytearray(put_i32(b, HPARAMS_AT + 8, -64))
        return put_i32(b, HPARAMS_AT + 24, -64)
    if kind == 'state-mismatch':
        # well-formed, but the header's state size disagrees with the tensors' shapes
        b = bytearray(put_i32(b, HPARAMS_AT + 8, 32))
        return put_i32(b, HPARAMS_AT + 24, 32)
    if kind == 'trailing-bytes':
        return data + b'\x01\x00\x00\x00\x05'
    if kind == 'huge-tensor':
        # one more tensor whose dimensions multiply past any file size
        name = b'extra'
        return data + struct.pack('<3i', 3, len(name), F32) + struct.pack('<3i', 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF) + name
    raise SystemExit('unknown damage kind ' + kind)

DAMAGE_KINDS = ['empty', 'magic-only', 'mid-hparams', 'after-hparams', 'mid-mel', 'mid-vocab',
                'mid-tensors', 'last-tensor-short', 'bad-magic', 'bad-ftype', 'huge-mel',
                'huge-vocab-count', 'negative-state', 'trailing-bytes', 'huge-tensor', 'state-mismatch']

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('out')
    ap.add_argument('--mode', choices=['script', 'random'], default='script')
    ap.add_argument('--text', default='hello world', help='script mode: distinct words to emit')
    ap.add_argument('--end-ts', type=float, default=1.0, help='script mode: segment end, seconds')
    ap.add_argument('--state', type=int, default=64)
    ap.add_argument('--heads', type=int, default=1)
    ap.add_argument('--layers', type=int, default=1)
    ap.add_argument('--ftype', type=int, default=2, choices=[1, 2, 7], help='1 f16, 2 q4_0, 7 q8_0 (0/f32 loads but aborts in encode: conv needs f16)')
    ap.add_argument('--no-space-token', action='store_true', help='omit the " " token (to show the crash)')
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--damage', choices=DAMAGE_KINDS, help='write a broken variant of the model')
    a = ap.parse_args()
    if a.layers == 2:
        sys.exit('2 decoder layers make whisper.cpp treat the model as distil (forces no_timestamps)')

    D, L, H = a.state, a.layers, a.heads
    n_vocab, n_audio_ctx, n_text_ctx, n_mels = 51864, 1500, 448, 80
    wtype = FTYPE_TO_TYPE[a.ftype]
    vtype = F16                                  # conv weights (f32 only if ftype 0)
    blk = BLOCK[wtype][0]
    assert D % blk == 0 and D % H == 0
    rng = random.Random(a.seed)

    words = a.text.split()
    assert len(set(words)) == len(words), 'script words must be distinct'
    vocab = ([] if a.no_space_token else [' ']) + [' ' + w for w in words]
    word_ids = list(range(len(vocab) - len(words), len(vocab)))
    ts_end = BEG + int(round(a.end_ts / 0.02))
    assert BEG < ts_end <= BEG + 1500

    # --- script construction: one direction per token, Markov chain through the decoder MLP
    alpha, beta, gamma = 5.0, 100.0, 50.0
    chain = [(SOT, [BEG]), (NOT, [word_ids[0]]), (BEG, [word_ids[0]])]
    chain += [(word_ids[i], [word_ids[i + 1]]) for i in range(len(words) - 1)]
    chain += [(word_ids[-1], [ts_end, EOT]), (ts_end, [EOT])]     # EOT second best (no_timestamps)
    toks = []
    for src, dsts in chain:
        for t in [src] + dsts:
            if t not in toks:
                toks.append(t)
    direction = {t: i for i, t in enumerate(toks)}
    assert len(toks) <= D and len(chain) <= 4 * D, 'too many words for this state size'

    def rnd(n, s):
        return [rng.gauss(0.0, s) for _ in range(n)]

    def W(name, ne, ttype=None, vals=None):
        ttype = wtype if ttype is None else ttype
        n = 1
        for x in ne:
            n *= x
        if a.mode == 'random' and vals is None:
            vals = rnd(n, 0.02)
        w.tensor(name, ne, ttype, vals=vals)

    def ones(n):
        return [1.0] * n

    with open(a.out, 'wb') as f:
        f.write(struct.pack('<I', MAGIC))
        f.write(struct.pack('<11i', n_vocab, n_audio_ctx, D, H, L, n_text_ctx, D, H, L, n_mels, a.ftype))
        filt = mel_filters()
        f.write(struct.pack('<2i', 80, 201))
        f.write(enc_f32(filt))
        f.write(struct.pack('<i', len(vocab)))
        for t in vocab:
            b = t.encode()
            f.write(struct.pack('<I', len(b)) + b)

        w = Writer(f)
        # encoder
        W('encoder.positional_embedding', [D, n_audio_ctx], F32)
        W('encoder.conv1.weight', [3, n_mels, D], vtype)
        W('encoder.conv1.bias', [1, D], F32)
        W('encoder.conv2.weight', [3, D, D], vtype)
        W('encoder.conv2.bias', [1, D], F32)
        W('encoder.ln_post.weight', [D], F32, ones(D) if a.mode == 'random' else None)
        W('encoder.ln_post.bias', [D], F32)
        for i in range(L):
            p = 'encoder.blocks.%d.' % i
            for ln in ('mlp_ln', 'attn_ln'):
                W(p + ln + '.weight', [D], F32, ones(D) if a.mode == 'random' else None)
                W(p + ln + '.bias', [D], F32)
            W(p + 'mlp.0.weight', [D, 4 * D]); W(p + 'mlp.0.bias', [4 * D], F32)
            W(p + 'mlp.2.weight', [4 * D, D]); W(p + 'mlp.2.bias', [D], F32)
            for m in ('query', 'key', 'value', 'out'):
                W(p + 'attn.%s.weight' % m, [D, D])
                if m != 'key':
                    W(p + 'attn.%s.bias' % m, [D], F32)
        # decoder
        W('decoder.positional_embedding', [D, n_text_ctx], F32)
        if a.mode == 'script':
            # token embedding (tied with the output projection): alpha * e_dir for chain tokens, else 0
            rows = {t: [alpha if j == direction[t] else 0.0 for j in range(D)] for t in toks}
            zrow = zero_bytes(wtype, D)
            data = b''.join(ENCODERS[wtype](rows[t]) if t in rows else zrow for t in range(n_vocab))
            w.tensor('decoder.token_embedding.weight', [D, n_vocab], wtype, data=data)
        else:
            W('decoder.token_embedding.weight', [D, n_vocab])
        W('decoder.ln.weight', [D], F32, ones(D))
        W('decoder.ln.bias', [D], F32)
        for i in range(L):
            p = 'decoder.blocks.%d.' % i
            script_mlp = a.mode == 'script' and i == L - 1
            for ln in ('mlp_ln', 'attn_ln', 'cross_attn_ln'):
                on = a.mode == 'random' or (script_mlp and ln == 'mlp_ln')
                W(p + ln + '.weight', [D], F32, ones(D) if on else None)
                W(p + ln + '.bias', [D], F32)
            if script_mlp:
                # hidden unit j fires for source token j: W1[j, dir(src)] = 1, b1 = -3
                # ln(alpha*e_src) is ~7.9 at dir(src), ~-0.13 elsewhere -> unit ~4.9 vs ~-3.1
                w1 = [0.0] * (4 * D * D)        # ne = [D, 4D]: row j (hidden) has D inputs
                w2 = [0.0] * (D * 4 * D)        # ne = [4D, D]: row k (output dim) has 4D inputs
                for j, (src, dsts) in enumerate(chain):
                    w1[j * D + direction[src]] = 1.0
                    for r, dst in enumerate(dsts):
                        w2[direction[dst] * 4 * D + j] = (beta if r == 0 else gamma) / 4.9
                W(p + 'mlp.0.weight', [D, 4 * D], vals=w1)
                W(p + 'mlp.0.bias', [4 * D], F32, [-3.0] * (4 * D))
                W(p + 'mlp.2.weight', [4 * D, D], vals=w2)
            else:
                W(p + 'mlp.0.weight', [D, 4 * D]); W(p + 'mlp.0.bias', [4 * D], F32)
                W(p + 'mlp.2.weight', [4 * D, D])
            W(p + 'mlp.2.bias', [D], F32)
            for pre in ('attn', 'cross_attn'):
                for m in ('query', 'key', 'value', 'out'):
                    W(p + '%s.%s.weight' % (pre, m), [D, D])
                    if m != 'key':
                        W(p + '%s.%s.bias' % (pre, m), [D], F32)
    if a.damage:
        with open(a.out, 'rb') as f:
            data = f.read()
        with open(a.out, 'wb') as f:
            f.write(damage(data, a.damage))

if __name__ == '__main__':
    main()
