// The program's mark, drawn from the file served beside the pages.
export function Mark({ size }: { size: number }) {
  return <img src="/yoxel-mark.svg" width={size} height={size} alt="Yoxel" />;
}
