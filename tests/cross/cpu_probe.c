/* A program that executes one instruction of one CPU feature and then ends with status 0, or
 * dies by SIGILL where the CPU lacks the feature. The feature is chosen when it is built
 * (-DCALGRID_PROBE_NAME, with the compiler option that lets the assembler take the
 * instruction): it shows whether an emulated CPU lacks what lies beyond a baseline, and whether
 * the instruction check finds such an instruction in a file. */
int main(void) {
#if defined CALGRID_PROBE_NEON /* Advanced SIMD, beyond armhf's VFPv3-D16 */
  __asm__ volatile("vadd.i8 d0, d0, d0" ::: "d0");
#elif defined CALGRID_PROBE_VFP_D32 /* the upper 16 double registers, also beyond it */
  __asm__ volatile("vmov.f64 d16, d0" ::: "d16");
#elif defined CALGRID_PROBE_VFP_D16 /* double precision in the lower 16: within it */
  __asm__ volatile("vsqrt.f64 d15, d0" ::: "d15");
#elif defined CALGRID_PROBE_SSE     /* beyond i686 */
  __asm__ volatile("addps %%xmm0, %%xmm0" ::: "xmm0");
#elif defined CALGRID_PROBE_SSE2    /* beyond i686 */
  __asm__ volatile("paddq %%xmm0, %%xmm0" ::: "xmm0");
#elif defined CALGRID_PROBE_CMOV    /* what i686 added to the Pentium: within it */
  __asm__ volatile("xorl %%eax, %%eax\n\tcmovzl %%eax, %%eax" ::: "eax", "cc");
#else
#error "no CALGRID_PROBE_ feature named"
#endif
  return 0;
}
