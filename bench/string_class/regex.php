<?php
// A regular-expression search with captures and a global replace over 10 MiB.
$text = 'w=120,h=45,depth=7,';
for ($i = 1; $i <= 19; $i++)
    $text .= $text;
$found = preg_match_all('/(\w+)=(\d+)/', $text, $matches, PREG_SET_ORDER);
$replaced = preg_replace_callback('/(\d+)/', function ($m) { return '<' . $m[1] . '>'; }, $text);
echo strlen($text), ' ', $found, ' ', strlen($replaced), "\n";
