/* Writes the Ogg Vorbis fixtures of the audio tests: a 440 Hz sine at half amplitude on every
 * channel. Not part of the build; made once with
 *   cc make_tone_ogg.c -o /tmp/make_tone_ogg $(pkg-config --cflags --libs vorbisenc vorbis ogg) -lm
 *   /tmp/make_tone_ogg > tone.ogg                        0.25 s, mono, 44100 Hz
 *   /tmp/make_tone_ogg 8 192000 9600 > wide8ch.ogg       0.05 s, 8 channels, 192000 Hz
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <vorbis/vorbisenc.h>

static void out(ogg_page* p) {
  fwrite(p->header, 1, (size_t)p->header_len, stdout);
  fwrite(p->body, 1, (size_t)p->body_len, stdout);
}

int main(int argc, char** argv) {
  const int channels = argc > 1 ? atoi(argv[1]) : 1;
  const int rate = argc > 2 ? atoi(argv[2]) : 44100;
  const int frames = argc > 3 ? atoi(argv[3]) : 11025;
  vorbis_info vi;
  vorbis_comment vc;
  vorbis_dsp_state vd;
  vorbis_block vb;
  ogg_stream_state os;
  ogg_page og;
  ogg_packet op, hdr, hdrComm, hdrCode;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.6f) != 0) return 1;
  vorbis_comment_init(&vc);
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_init(&os, 1);
  vorbis_analysis_headerout(&vd, &vc, &hdr, &hdrComm, &hdrCode);
  ogg_stream_packetin(&os, &hdr);
  ogg_stream_packetin(&os, &hdrComm);
  ogg_stream_packetin(&os, &hdrCode);
  while (ogg_stream_flush(&os, &og)) out(&og);

  float** buf = vorbis_analysis_buffer(&vd, frames);
  for (int c = 0; c < channels; ++c)
    for (int i = 0; i < frames; ++i)
      buf[c][i] = 0.5f * sinf(2.0f * 3.14159265f * 440.0f * i / rate);
  vorbis_analysis_wrote(&vd, frames);
  vorbis_analysis_wrote(&vd, 0);
  int eos = 0;
  while (!eos && vorbis_analysis_blockout(&vd, &vb) == 1) {
    vorbis_analysis(&vb, NULL);
    vorbis_bitrate_addblock(&vb);
    while (vorbis_bitrate_flushpacket(&vd, &op)) {
      ogg_stream_packetin(&os, &op);
      while (!eos && ogg_stream_pageout(&os, &og)) {
        out(&og);
        if (ogg_page_eos(&og)) eos = 1;
      }
    }
  }
  while (ogg_stream_flush(&os, &og)) out(&og);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return 0;
}
