<?php
// Saves 1,000 files of 64 KiB, loads them all back, and prints the bytes
// loaded and the CRC-32 of the last file. BENCH_COUNT changes the count.
$count = getenv('BENCH_COUNT') ?: 1000;
$block = '0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.,';
for ($i = 1; $i <= 10; $i++) $block .= $block;
@mkdir('files');
for ($i = 1; $i <= $count; $i++) file_put_contents("files/f$i.bin", $block, LOCK_EX);
$total = 0;
for ($i = 1; $i <= $count; $i++) {
    $loaded = file_get_contents("files/f$i.bin");
    $total += strlen($loaded);
}
$crc = crc32($loaded);
if ($crc >= 0x80000000) $crc -= 0x100000000;
echo "$total $crc\n";
