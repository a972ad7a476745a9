<?php
// The table benchmark in PHP: the same steps and output as table.z.
$rows = [];
$lines = explode("\n", file_get_contents("data.tsv"));
$columns = explode("\t", array_shift($lines));
foreach ($lines as $line) {
    if ($line === "") continue;
    $rows[] = array_combine($columns, explode("\t", $line));
}
echo "loaded ", count($rows), " rows\n";
usort($rows, fn($a, $b) => strcmp($a["name"], $b["name"]));
echo "by name: ", $rows[0]["name"], " ", $rows[count($rows) - 1]["name"], "\n";
usort($rows, fn($a, $b) => (float)$a["value"] <=> (float)$b["value"]);
echo "by value: ", $rows[0]["value"], " ", $rows[count($rows) - 1]["value"], "\n";
$selected = array_values(array_filter($rows, fn($row) => $row["group"] == 3));
echo "selected ", count($selected), " rows\n";
$hash = [];
foreach ($rows as $row) $hash[$row["id"]] = $row;
echo "row 777: ", $hash["777"]["name"], " ", $hash["777"]["value"], "\n";
$out = implode("\t", $columns) . "\n";
foreach ($rows as $row) $out .= implode("\t", $row) . "\n";
file_put_contents("out.tsv", $out);
echo "saved\n";
